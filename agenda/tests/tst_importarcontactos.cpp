/*
 * Tests the contact import window against a temporary tree of vCard files, which initTestCase
 * writes once and points the window at through the QUENVALIA_CARPETA_CONTACTOS environment
 * variable. Each test builds its own window, sets the two folder combos and the field checkboxes,
 * then calls bObtenerClick or bObtenerCarpetasClick. It checks the produced text, the progress bar
 * and the messages recorded by a MensajesGrabados that init creates fresh and cleanup drops. The
 * file tree is shared by all tests and no test writes to it, so the tests do not depend on their
 * order.
 */
#include "MensajesGrabados.h"
#include "UnidadImportarContactos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The contact import window over a folder of vCard files.
class TstImportarContactos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void estadoInicial();
    void lectura_data();
    void lectura();
    void dosLecturasIguales();
    void carpetaInexistente();
    void obtenerCarpetas();
    void obtenerCarpetasSinCarpetaBase();

private:
    // Creates any missing parent folders before writing. A failing QVERIFY here returns only from
    // this helper, so the test is marked failed but its caller keeps running.
    void escribir(const QString &ruta, const QByteArray &contenido);
    // The order matches the header's columns, so the positions 0 to 5 in the "campos" column of
    // lectura_data pick these boxes.
    QList<QCheckBox *> casillasCampos(const TformImportarContactos &v) const;

    QTemporaryDir base_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

namespace {

// Expected output: every field quoted, fields joined by "; " and rows by a newline, with an empty
// field written as "".
const QString encabezado = u"\"Nombre\"; \"Email\"; \"Teléfono móvil\"; \"Teléfono trabajo\"; "
                           u"\"Teléfono particular\"; \"Página web\""_s;
// The work and home numbers come from TEL;WORK;VOICE and TEL;HOME, and the quoted-printable UTF-8
// name is decoded, while móvil stays empty.
const QString angel
        = u"\"Ángel Pérez\"; \"angel@correo.example\"; \"\"; \"911222333\"; \"913334455\"; "
          u"\"http://angel.example\""_s;
// The escaped newline in the 4.0 card's FN comes out as a space, and the "tel:" prefix of the URI
// value is dropped from the mobile number.
const QString elena = u"\"Elena Sanz\"; \"\"; \"+34600111222\"; \"\"; \"\"; \"\""_s;
// Of Carlos's two URLs the HOME one is kept, and his WORK,FAX number does not fill "Teléfono
// trabajo".
const QString carlos = u"\"Carlos Díaz\"; \"carlos@correo.example\"; \"600999888\"; \"\"; \"\"; "
                       u"\"http://carlos.example\""_s;

} // namespace

void TstImportarContactos::escribir(const QString &ruta, const QByteArray &contenido)
{
    const QString completa = base_.filePath(ruta);
    QVERIFY(QDir().mkpath(QFileInfo(completa).absolutePath()));
    QFile f(completa);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

QList<QCheckBox *> TstImportarContactos::casillasCampos(const TformImportarContactos &v) const
{
    return {v.casillaNombre(),  v.casillaEmail(),      v.casillaMovil(),
            v.casillaTrabajo(), v.casillaParticular(), v.casillaPaginaWeb()};
}

void TstImportarContactos::initTestCase()
{
    QVERIFY(base_.isValid());
    // Set before any window is built; the expected error texts below begin with this path.
    qputenv("QUENVALIA_CARPETA_CONTACTOS", base_.path().toLocal8Bit());

    // The address book: a 2.1 file with an upper-case extension, then a file mixing 4.0 and 3.0
    // with a card that never ends; neither the text file nor the hidden one is read.
    escribir(u"Documentos/Agenda/agenda.VCF"_s,
             "BEGIN:VCARD\r\n"
             "VERSION:2.1\r\n"
             "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:P=C3=A9rez;=C3=81ngel\r\n"
             "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=81ngel P=C3=A9rez\r\n"
             "TEL;WORK;VOICE:911222333\r\n"
             "TEL;HOME:913334455\r\n"
             "EMAIL;INTERNET:angel@correo.example\r\n"
             "URL:http://angel.example\r\n"
             "END:VCARD\r\n");
    // Carlos's card follows the unfinished one with no END before it, yet it is still read as a
    // complete card.
    escribir(u"Documentos/Agenda/movil.vcf"_s,
             "BEGIN:VCARD\n"
             "VERSION:4.0\n"
             "FN:Elena\\nSanz\n"
             "TEL;VALUE=uri;TYPE=cell:tel:+34600111222\n"
             "END:VCARD\n"
             "BEGIN:VCARD\n"
             "VERSION:3.0\n"
             "FN:Rota\n"
             "EMAIL:rota@correo.example\n"
             "BEGIN:VCARD\n"
             "VERSION:3.0\n"
             "FN:Carlos Díaz\n"
             "EMAIL;TYPE=INTERNET:carlos@correo.example\n"
             "TEL;TYPE=CELL:600999888\n"
             "TEL;TYPE=WORK,FAX:910000000\n"
             "URL;TYPE=WORK:http://empresa.example\n"
             "URL;TYPE=HOME:http://carlos.example\n"
             "END:VCARD\n");
    escribir(u"Documentos/Agenda/notas.txt"_s, "BEGIN:VCARD\nVERSION:3.0\nFN:Texto\nEND:VCARD\n");
    escribir(u"Documentos/Agenda/.oculto.vcf"_s,
             "BEGIN:VCARD\nVERSION:3.0\nFN:Oculto\nEND:VCARD\n");

    // The other folders, for "Obtener carpetas": a later one with cards, a hidden one and one
    // three levels down.
    escribir(u"Zeta/viejos.vcf"_s, "BEGIN:VCARD\nVERSION:3.0\nFN:Viejo\nEND:VCARD\n");
    // Neither this hidden folder nor the loose file in the root appears in the folder list that
    // obtenerCarpetas expects.
    escribir(u".oculta/otro.vcf"_s, "BEGIN:VCARD\nVERSION:3.0\nFN:Otro\nEND:VCARD\n");
    escribir(u"suelto.vcf"_s, "BEGIN:VCARD\nVERSION:3.0\nFN:Suelto\nEND:VCARD\n");
    // Agenda/Antiguos stays empty for the "carpeta sin tarjetas" row, and Zeta/Uno/Dos lies below
    // the two levels listed, so only Zeta/Uno appears.
    for (const QString &c :
         {u"Agenda/Antiguos"_s, u"árbol"_s, u"b"_s, u"Zeta/Uno/Dos"_s, u"Documentos/.privada"_s})
        QVERIFY(QDir(base_.path()).mkpath(c));
}

void TstImportarContactos::init()
{
    mensajes_ = std::make_unique<MensajesGrabados>();
}

void TstImportarContactos::cleanup()
{
    mensajes_.reset();
}

void TstImportarContactos::estadoInicial()
{
    TformImportarContactos v;
    QCOMPARE(v.windowTitle(), u"Importar contactos"_s);
    QCOMPARE(v.desplegableCarpetasPersonales()->currentText(), u"Carpetas personales"_s);
    QVERIFY(v.desplegableCarpetasPersonales()->isEditable());
    QVERIFY(v.desplegableContactos()->isEditable());
    for (QCheckBox *c : casillasCampos(v))
        QVERIFY2(c->isChecked(), qPrintable(c->text()));
    QVERIFY(v.casillaEncabezado()->isChecked());
    QVERIFY(v.areaTexto()->isReadOnly());

    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    // The bar stays hidden until a read has been done.
    QVERIFY(!v.barraProgreso()->isVisible());
    QTest::keyClick(&v, Qt::Key_Escape);
    QVERIFY(!v.isVisible());
}

void TstImportarContactos::lectura_data()
{
    QTest::addColumn<QString>("personales");
    QTest::addColumn<QString>("contactos");
    QTest::addColumn<QList<int>>("campos"); // positions of the ticked fields
    QTest::addColumn<bool>("conEncabezado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tarjetas");

    const QList<int> todos {0, 1, 2, 3, 4, 5};
    // Files are read in name order within the folder, so agenda.VCF gives Ángel before the two
    // cards of movil.vcf.
    QTest::newRow("todos con encabezado")
            << u"Documentos"_s << u"Agenda"_s << todos << true
            << QStringList {encabezado, angel, elena, carlos}.join(u'\n') << 3;
    // With the combo left at its "Carpetas personales" text, the contacts path is taken from the
    // base folder itself.
    QTest::newRow("todos sin encabezado, desde la raíz")
            << u"Carpetas personales"_s << u"Documentos/Agenda"_s << todos << false
            << QStringList {angel, elena, carlos}.join(u'\n') << 3;
    // An absolute path in the first combo is used as given rather than joined to the base.
    QTest::newRow("algunos campos, carpeta absoluta")
            << base_.filePath(u"Documentos"_s) << u"Agenda"_s << QList<int> {1, 2} << true
            << u"\"Email\"; \"Teléfono móvil\"\n"
               u"\"angel@correo.example\"; \"\"\n"
               u"\"\"; \"+34600111222\"\n"
               u"\"carlos@correo.example\"; \"600999888\""_s
            << 3;
    // The contacts combo may name a single file, which yields its two complete cards, so the bar's
    // maximum is 2.
    QTest::newRow("un fichero") << u"Documentos"_s << u"Agenda/movil.vcf"_s << QList<int> {0, 5}
                                << true
                                << u"\"Nombre\"; \"Página web\"\n"
                                   u"\"Elena Sanz\"; \"\"\n"
                                   u"\"Carlos Díaz\"; \"http://carlos.example\""_s
                                << 2;
    // With no field ticked the text is empty even though the header is asked for, yet the three
    // cards are still counted.
    QTest::newRow("ningún campo") << u"Documentos"_s << u"Agenda"_s << QList<int> {} << true
                                  << QString() << 3;
    // An empty folder still yields the header line, and the bar is shown with nothing to count.
    QTest::newRow("carpeta sin tarjetas")
            << u"Agenda"_s << u"Antiguos"_s << todos << true << encabezado << 0;
}

void TstImportarContactos::lectura()
{
    QFETCH(QString, personales);
    QFETCH(QString, contactos);
    QFETCH(QList<int>, campos);
    QFETCH(bool, conEncabezado);
    QFETCH(QString, texto);
    QFETCH(int, tarjetas);

    TformImportarContactos v;
    v.show();
    v.desplegableCarpetasPersonales()->setEditText(personales);
    v.desplegableContactos()->setEditText(contactos);
    const QList<QCheckBox *> casillas = casillasCampos(v);
    // Position i is ticked only when it appears in "campos"; for example {1, 2} leaves just Email
    // and Teléfono móvil.
    for (qsizetype i = 0; i < casillas.size(); ++i)
        casillas[i]->setChecked(campos.contains(int(i)));
    v.casillaEncabezado()->setChecked(conEncabezado);

    v.bObtenerClick();
    QCOMPARE(v.texto(), texto);
    QVERIFY(mensajes_->registros().isEmpty());
    QVERIFY(v.barraProgreso()->isVisible());
    // The maximum and value are checked only when cards were found; for zero cards only the bar's
    // visibility is checked.
    if (tarjetas > 0) {
        QCOMPARE(v.barraProgreso()->maximum(), tarjetas);
        QCOMPARE(v.barraProgreso()->value(), tarjetas);
    }
}

void TstImportarContactos::dosLecturasIguales()
{
    TformImportarContactos v;
    v.desplegableContactos()->setEditText(u"Documentos/Agenda"_s);
    // The window is not shown here, and its first combo keeps its initial text, so the path is
    // taken from the base folder.
    v.bObtenerClick();
    const QString primera = v.texto();
    QCOMPARE(primera, QStringList({encabezado, angel, elena, carlos}).join(u'\n'));
    // A second read replaces the text instead of appending to it.
    v.bObtenerClick();
    QCOMPARE(v.texto(), primera);
}

void TstImportarContactos::carpetaInexistente()
{
    TformImportarContactos v;
    v.show();
    v.desplegableContactos()->setEditText(u"Documentos/Agenda"_s);
    v.bObtenerClick();
    QVERIFY(!v.texto().isEmpty());

    // A reading that fails leaves no trace of the one before.
    v.desplegableCarpetasPersonales()->setEditText(u"Documentos"_s);
    // The path in the error is the base, the first combo and the second joined by '/'.
    v.desplegableContactos()->setEditText(u"Agendas"_s);
    v.bObtenerClick();
    const QList<MensajesGrabados::Registro> esperados {
            {Mensajes::Tipo::Error,
             u"No se ha podido acceder a Outlook. Se ha producido el siguiente error: "
             u"\n\nNo existe la carpeta "_s
                     + base_.path() + u"/Documentos/Agendas"_s}};
    QCOMPARE(mensajes_->registros(), esperados);
    QCOMPARE(v.texto(), QString());
    QVERIFY(!v.barraProgreso()->isVisible());
}

void TstImportarContactos::obtenerCarpetas()
{
    TformImportarContactos v;
    v.desplegableCarpetasPersonales()->setEditText(u"otra"_s);
    // The "otra" typed beforehand is dropped: afterwards the first combo shows "Carpetas
    // personales" again.
    v.bObtenerCarpetasClick();
    QVERIFY(mensajes_->registros().isEmpty());

    // Depth-first, in name order (case and accents aside), two levels, no hidden folders.
    const QStringList esperadas {u"Agenda"_s, u"Agenda/Antiguos"_s, u"árbol"_s,
                                 u"b"_s,      u"Documentos"_s,      u"Documentos/Agenda"_s,
                                 u"Zeta"_s,   u"Zeta/Uno"_s};
    for (QComboBox *c : {v.desplegableCarpetasPersonales(), v.desplegableContactos()}) {
        QStringList elementos;
        for (int i = 0; i < c->count(); ++i)
            elementos.append(c->itemText(i));
        QCOMPARE(elementos, esperadas);
    }
    QCOMPARE(v.desplegableCarpetasPersonales()->currentText(), u"Carpetas personales"_s);
    // The contacts combo is left on Documentos/Agenda, the only listed folder holding cards.
    QCOMPARE(v.desplegableContactos()->currentText(), u"Documentos/Agenda"_s);

    // What it proposes is what "Obtener" reads.
    v.bObtenerClick();
    QCOMPARE(v.texto(), QStringList({encabezado, angel, elena, carlos}).join(u'\n'));
}

void TstImportarContactos::obtenerCarpetasSinCarpetaBase()
{
    const QString falta = base_.filePath(u"no-existe"_s);
    qputenv("QUENVALIA_CARPETA_CONTACTOS", falta.toLocal8Bit());
    TformImportarContactos v;
    v.bObtenerCarpetasClick();
    // Restored before any comparison, so a failed check cannot leave later tests pointed at a
    // missing folder.
    qputenv("QUENVALIA_CARPETA_CONTACTOS", base_.path().toLocal8Bit());

    const QList<MensajesGrabados::Registro> esperados {
            {Mensajes::Tipo::Informacion,
             u"No se ha podido acceder a Outlook con el perfil por defecto, compruebe los "
             u"datos del perfil: \n\nNo existe la carpeta "_s
                     + falta}};
    // A missing base folder is reported as information, not as an error, and the contacts combo
    // stays empty.
    QCOMPARE(mensajes_->registros(), esperados);
    QCOMPARE(v.desplegableContactos()->count(), 0);
}

QTEST_MAIN(TstImportarContactos)
#include "tst_importarcontactos.moc"
