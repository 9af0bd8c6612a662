#pragma once

#include "ImportacionTabla.h"
#include "LectorHojaCalculo.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// Import of third parties or articles from a spreadsheet (.csv or .xlsx): the first rows shown
// with, above each column, the field it goes to (taken from its header, changeable); every row
// checked before anything is written, the refused ones listed with their reasons; then the
// accepted rows stored in one transaction with a progress bar.
class TformImportarDatos : public QDialog
{
    Q_OBJECT

public:
    explicit TformImportarDatos(QWidget *parent = nullptr);

    // Reads the file named in the field and shows its first rows with their fields. False when
    // it cannot be read (told).
    bool leer();
    // Checks every row with the fields chosen; shows what is accepted and what is refused and
    // why. False when the file cannot be taken at all (told).
    bool comprobar();
    // Stores the accepted rows, asking first when some are refused. True when stored (told).
    bool importar();

    QLineEdit *campoFichero() const { return txtFichero; }
    QComboBox *destino() const { return cbDestino; }
    // The field chosen for column `i` of the file ("" : not imported).
    QComboBox *campoColumna(int i) const;
    const ValidacionImportacion &validacion() const { return validacion_; }
    QPlainTextEdit *rechazos() const { return memRechazos; }

private:
    DestinoImportacion destinoElegido() const;
    void elegirFichero();
    void mostrarColumnas();
    void invalidar();

    HojaCalculo hoja_;
    ValidacionImportacion validacion_;
    bool comprobada_ = false;
    QComboBox *cbDestino = nullptr;
    QLineEdit *txtFichero = nullptr;
    QTableWidget *tblVista = nullptr;
    std::vector<QComboBox *> campos_;
    QLabel *lblResumen = nullptr;
    QPlainTextEdit *memRechazos = nullptr;
    QPushButton *bComprobar = nullptr;
    QPushButton *bImportar = nullptr;
};
