#pragma once

#include "Conexion.h"
#include "TablaResultado.h"

#include <QWidget>

#include <memory>

class ExportadorLista;
class QAction;
class QPlainTextEdit;
class RejillaDatos;

// The SQL console: a statement typed (or chosen among the saved ones) runs as typed on a
// connection of the console's own, opened and closed with the window, so that what it changes
// in its session (USE, autocommit, locks) stays there. An administrator runs anything with the
// program's account; anybody else works through the account that may only read, so the server
// refuses every change whatever the text. Each run is bounded in time and in what it reads.
class TformEjecucionConsultas : public QWidget
{
    Q_OBJECT

public:
    explicit TformEjecucionConsultas(QWidget *parent = nullptr);
    ~TformEjecucionConsultas() override;

    // Limits of every run; tests lower them.
    static inline int segundosMaximos = 60;
    static inline qint64 maximoFilas = 1000000;
    static inline qint64 maximoBytes = qint64(256) * 1024 * 1024;

    QPlainTextEdit *texto() const { return txtSQL; }
    RejillaDatos *rejilla() const { return rejilla_; }
    const TablaResultado &resultado() const { return datos_; }
    Conexion &conexion() { return conexion_; }
    // actEjecutar, actGuardar, actInformes, actExcel, actHTML, actCerrar.
    QAction *accion(const QString &nombre) const;

    // F9: runs the text, the grid emptied first. False when nothing ran or the server refused
    // it (told).
    bool actEjecutarExecute();
    // Ctrl+G: a new saved query holding the text, in the saved queries' window.
    void actGuardarExecute();
    // The saved queries' window; "&Seleccionar" there puts the chosen one in the text.
    void actInformesExecute();
    void actExcelExecute();
    void actHTMLExecute();
    void actCerrarExecute();

private:
    // Connects the console's own connection when it is not; false when it cannot (told).
    bool conectar();
    // The statements set again before each run.
    QStringList preparacion() const;
    void abrirConsultas(bool nueva);

    bool administrador_ = false;
    Conexion conexion_;
    TablaResultado datos_;
    QPlainTextEdit *txtSQL = nullptr;
    RejillaDatos *rejilla_ = nullptr;
    std::unique_ptr<ExportadorLista> exportador_;
};

// Registers the console as the list window "formEjecucionConsultas".
void registrarConsolaSQL();
