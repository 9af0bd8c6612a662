#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The contact import ("Importar contactos"): reads the address book the user exported as vCard
// files (.vcf) and lists the chosen fields of every contact, one line each, ready to copy. The
// folders hang from QUENVALIA_CARPETA_CONTACTOS (the home folder when unset): "Carpetas
// personales" names a folder under it (itself while it reads "Carpetas personales") or an
// absolute one, and "Contactos" a folder or a .vcf file inside that. Nothing reaches the
// database.
class TformImportarContactos : public QDialog
{
    Q_OBJECT

public:
    explicit TformImportarContactos(QWidget *parent = nullptr);

    // Fills both drop-downs with the folders under the base folder, two levels deep, and
    // proposes the first that holds .vcf files as "Contactos".
    void bObtenerCarpetasClick();
    // Lists the contacts of the chosen folder or file in the text area.
    void bObtenerClick();

    // The base folder: QUENVALIA_CARPETA_CONTACTOS, else the home folder.
    [[nodiscard]] static QString carpetaBase();
    // The fields as one line: each in double quotes, "; " between them, line breaks as blanks.
    [[nodiscard]] static QString linea(const QStringList &campos);

    [[nodiscard]] QString texto() const;
    QPlainTextEdit *areaTexto() const { return txtResultado; }
    QComboBox *desplegableCarpetasPersonales() const { return cbCarpetasPersonales; }
    QComboBox *desplegableContactos() const { return cbContactos; }
    QCheckBox *casillaNombre() const { return chkNombre; }
    QCheckBox *casillaEmail() const { return chkEmail; }
    QCheckBox *casillaMovil() const { return chkMovil; }
    QCheckBox *casillaTrabajo() const { return chkTrabajo; }
    QCheckBox *casillaParticular() const { return chkParticular; }
    QCheckBox *casillaPaginaWeb() const { return chkPaginaWeb; }
    QCheckBox *casillaEncabezado() const { return chkEncabezado; }
    QProgressBar *barraProgreso() const { return pbProgreso; }
    QPushButton *botonObtenerCarpetas() const { return bObtenerCarpetas; }
    QPushButton *botonObtener() const { return bObtener; }

private:
    QComboBox *cbCarpetasPersonales = nullptr;
    QComboBox *cbContactos = nullptr;
    QPushButton *bObtenerCarpetas = nullptr;
    QCheckBox *chkNombre = nullptr;
    QCheckBox *chkEmail = nullptr;
    QCheckBox *chkMovil = nullptr;
    QCheckBox *chkTrabajo = nullptr;
    QCheckBox *chkParticular = nullptr;
    QCheckBox *chkPaginaWeb = nullptr;
    QCheckBox *chkEncabezado = nullptr;
    QPushButton *bObtener = nullptr;
    QProgressBar *pbProgreso = nullptr;
    QPlainTextEdit *txtResultado = nullptr;
};
