#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TablaResultado;

// The window "Utilidades BD": listings of the tables, columns, sizes, variables and status of
// the business database, optimising and analysing its tables, emptying them and changing their
// storage engine. Table names come only from the server's own list and are quoted as
// identifiers in every statement. A statement the server refuses stops the operation at that
// table with the server's text.
class TformUtilidadesBD : public QDialog
{
    Q_OBJECT

public:
    explicit TformUtilidadesBD(QWidget *parent = nullptr);

    // The storage engines offered, in the order of the list.
    static const QStringList &tiposTabla();

    QTabWidget *pcPaginas = nullptr;

    // "Script creación tablas"
    QPlainTextEdit *txtScript = nullptr;
    QPushButton *bScript = nullptr;
    QPushButton *bTablas = nullptr;
    QPushButton *bDescTablas = nullptr;
    QPushButton *bInfoTablas = nullptr;
    QPushButton *bVariables = nullptr;
    QPushButton *bEstadoBD = nullptr;
    QPushButton *bCatalogos = nullptr;
    QPushButton *bGuardar = nullptr;
    // "Optimizar tablas", "Analizar tablas"
    QPushButton *bOptimizar = nullptr;
    QPlainTextEdit *txtOptimizar = nullptr;
    QPushButton *bAnalizar = nullptr;
    QPlainTextEdit *txtAnalizar = nullptr;
    // "Vaciar tablas"
    QPushButton *bMostrarTablasVaciar = nullptr;
    QListWidget *lsTablasVaciar = nullptr;
    QCheckBox *opReiniciarContador = nullptr;
    QPushButton *bEliminarContenido = nullptr;
    // "Tipo de BD"
    QPushButton *bMostrarTablasTipo = nullptr;
    QListWidget *lsTablasTipo = nullptr;
    QComboBox *lsTipo = nullptr; // no type chosen at first
    QPushButton *bCambiarTipo = nullptr;
    QProgressBar *barraProgreso = nullptr;
    QPushButton *BCerrar = nullptr;

    // The information buttons: each empties the text area and writes its listing. On a server
    // error the text written so far stays and the error is shown.
    void bScriptClick();
    void bTablasClick();
    void bDescTablasClick();
    void bInfoTablasClick();
    void bVariablesClick();
    void bEstadoBDClick();
    void bCatalogosClick();
    // Asks for a file and writes the text area to it.
    void bGuardarClick();
    // Writes the text area to `ruta` in UTF-8; false after telling the user why not.
    bool guardarEn(const QString &ruta);

    // Runs "optimize table" / "analyze table" on every table, one line per answer row.
    void bOptimizarClick();
    void bAnalizarClick();

    // Fill the table list of their page from the server.
    void bMostrarTablasVaciarClick();
    void bMostrarTablasTipoClick();
    // Empties the ticked tables after the two questions (the second goes on only on "No");
    // the auto-increment counter restarts at 1 only when asked, otherwise it is kept.
    void bEliminarContenidoClick();
    // Changes the storage engine of the ticked tables to the chosen type after the two
    // questions. A table holding rows is never made MRG_MYISAM: nothing is changed then.
    void bCambiarTipoClick();

    // The names ticked in a table list, in list order.
    static QStringList seleccionadas(const QListWidget *lista);

private:
    // The server's table list; false after showing the server's error.
    bool leerTablas(QStringList &tablas);
    // Runs `orden` + the quoted name for every table of the server and writes what `linea`
    // makes of each answer into the text; a server error stops it there, shown.
    void porTabla(const QString &orden,
                  const std::function<void(const QString &tabla, const TablaResultado &respuesta,
                                           QStringList &lineas)> &linea);
    void mostrarTablas(QListWidget *lista);
    void optimizarOAnalizar(const QString &sentencia, QPlainTextEdit *destino);
    // Writes "name = value" for each row of `sentencia` (SHOW VARIABLES, SHOW STATUS).
    void listarPares(const QString &sentencia);
    // The two questions before a process over `tablas`; true when it may go on.
    bool confirmar(const QString &primera, const QString &segunda, const QStringList &tablas);
    // Empties one table keeping or restarting its counter; false on a server error.
    bool vaciarTabla(const QString &tabla, bool reiniciar);
    void mostrarErrorBD();
};
