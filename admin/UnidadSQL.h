#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class Registro;

// The saved queries (table consultasql), one at a time in data-bound fields with a navigator
// over them in code order (first, previous, next, last, insert, delete, edit, store, cancel,
// refresh). "&Seleccionar" stores the row when it is pending and hands its statement to the
// console; "&Cerrar" only closes, and a row not stored is dropped.
class TformSQL : public QDialog
{
    Q_OBJECT

public:
    // `sqlNueva`: a new row is started holding that statement (the console's "Guardar
    // consulta"); otherwise the first saved query is shown.
    explicit TformSQL(QWidget *parent = nullptr, const QString *sqlNueva = nullptr);
    ~TformSQL() override;

    Registro &registro() { return *registro_; }
    // The statement chosen with "&Seleccionar"; empty when the window was closed otherwise.
    const QString &seleccionada() const { return seleccionada_; }
    // actPrimero, actAnterior, actSiguiente, actUltimo, actInsertar, actEliminar, actEditar,
    // actGuardar, actCancelar, actRefrescar.
    QAction *accion(const QString &nombre) const;

    // "&Seleccionar": false when the pending row was refused (told; the window stays open).
    bool bSeleccionarClick();
    void bCerrarClick() { reject(); }

    void primero() { irA(0); }
    void anterior() { irA(posicion_ - 1); }
    void siguiente() { irA(posicion_ + 1); }
    void ultimo() { irA(static_cast<int>(codigos_.size()) - 1); }
    void insertar();
    void eliminar();
    void editar();
    // Stores the pending row; true when nothing was pending or it was stored.
    bool guardar();
    void cancelar();
    void refrescar();

protected:
    void reject() override;

private:
    // Reads the codes of the saved queries again and shows the one of `codigo` (or the first).
    void cargar(qint64 codigo);
    void irA(int posicion);
    void mostrar();
    // The fields into the row, putting a shown row into edit when something changed.
    void volcar();
    void actualizarAcciones();

    std::unique_ptr<Registro> registro_;
    std::vector<qint64> codigos_;
    int posicion_ = -1;
    QString seleccionada_;
    bool mostrando_ = false;
    QLineEdit *txtNombre = nullptr;
    QLineEdit *txtDescripcion = nullptr;
    QPlainTextEdit *memSQL = nullptr;
    QLineEdit *txtFecha = nullptr;
    QCheckBox *chkModificacion = nullptr;
};
