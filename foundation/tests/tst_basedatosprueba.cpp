#include "BaseDatosPrueba.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The tests' database fixture: whatever a test function changed, vaciar() brings back the
// database crear() made (rows, initial data and auto-increment values), so the next test function
// starts as if it ran alone.
class TstBaseDatosPrueba : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void vaciar_data();
    void vaciar();
    void vaciarTablas();

private:
    // Rows and next auto-increment value of every table of the schema, "tabla: filas/siguiente"
    // (the table a test adds is looked at on its own).
    QStringList recuento();
    QString leer(const QString &sql);

    BaseDatosPrueba bd_;
    QStringList inicial_;
};

void TstBaseDatosPrueba::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::TablasYDatosIniciales);
    inicial_ = recuento();
    QVERIFY(inicial_.size() > 30);
}

QStringList TstBaseDatosPrueba::recuento()
{
    Conexion &c = bd_.conexion();
    TablaResultado tablas;
    if (!c.consultar(u"SELECT table_name, auto_increment FROM information_schema.tables "
                     "WHERE table_schema = DATABASE() ORDER BY table_name",
                     tablas)) {
        QTest::qFail(qPrintable(c.ultimoError().texto), __FILE__, __LINE__);
        return {};
    }
    QStringList lineas;
    for (qsizetype i = 0; i < tablas.filas(); ++i) {
        const QString tabla = tablas.columna(0).comoTexto(i);
        if (tabla == u"extra")
            continue;
        lineas.append(tabla + u": "_s + leer(u"SELECT COUNT(*) FROM `"_s + tabla + u'`') + u'/'
                      + tablas.columna(1).comoTexto(i));
    }
    return lineas;
}

QString TstBaseDatosPrueba::leer(const QString &sql)
{
    TablaResultado r;
    if (!bd_.conexion().consultar(sql, r)) {
        QTest::qFail(qPrintable(bd_.conexion().ultimoError().texto), __FILE__, __LINE__);
        return {};
    }
    return r.vacia() ? u"(nada)"_s : r.columna(0).comoTexto(0);
}

void TstBaseDatosPrueba::vaciar_data()
{
    QTest::addColumn<QStringList>("cambios");
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("nada") << QStringList() << u"SELECT COUNT(*) FROM marca"_s << u"1"_s;
    QTest::newRow("fila nueva") << QStringList {u"INSERT INTO marca (nombre) VALUES ('Sony')"_s}
                                << u"SELECT MAX(codigo) FROM marca"_s << u"1"_s;
    QTest::newRow("fila inicial cambiada")
            << QStringList {u"UPDATE parametro SET valor = 'otra'"_s}
            << u"SELECT valor FROM parametro WHERE nombre = 'version'"_s
            << u"2.6.9.499 (06-01-2011)"_s;
    QTest::newRow("fila inicial borrada")
            << QStringList {u"DELETE FROM tercero"_s}
            << u"SELECT nombre FROM tercero WHERE codigo = 1"_s << u"Indeterminado"_s;
    // Nothing of it stays but the counter, which a test reading codes would notice.
    QTest::newRow("alta deshecha")
            << QStringList {u"START TRANSACTION"_s,
                            u"INSERT INTO sesion (estado) VALUES ('Inicio')"_s, u"ROLLBACK"_s}
            << u"SELECT COUNT(*) FROM sesion"_s << u"0"_s;
    QTest::newRow("alta y baja") << QStringList {u"INSERT INTO material (nombre) VALUES ('a')"_s,
                                                 u"DELETE FROM material"_s}
                                 << u"SELECT COUNT(*) FROM material"_s << u"0"_s;
    QTest::newRow("tabla nueva") << QStringList {u"CREATE TABLE extra (a int)"_s,
                                                 u"INSERT INTO extra VALUES (1)"_s}
                                 << u"SELECT COUNT(*) FROM extra"_s << u"0"_s;
}

void TstBaseDatosPrueba::vaciar()
{
    QFETCH(QStringList, cambios);
    QFETCH(QString, consulta);
    QFETCH(QString, esperado);
    Conexion &c = bd_.conexion();
    for (const QString &sql : cambios)
        VERIFICAR_BD(c.ejecutar(sql), c);
    // The change shows before emptying, in the counts or in the row looked at.
    if (!cambios.isEmpty())
        QVERIFY(recuento() != inicial_ || leer(consulta) != esperado);

    VERIFICAR_BD(bd_.vaciar(), c);
    QCOMPARE(leer(consulta), esperado);
    QCOMPARE(recuento(), inicial_);
    // Twice in a row changes nothing.
    VERIFICAR_BD(bd_.vaciar(), c);
    QCOMPARE(leer(consulta), esperado);
}

// Only the tables named, and all of them, end empty: initial rows go too, the rest stays.
void TstBaseDatosPrueba::vaciarTablas()
{
    Conexion &c = bd_.conexion();
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO marca (nombre) VALUES ('Sony')"), c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO material (nombre) VALUES ('a')"), c);
    VERIFICAR_BD(c.ejecutar(u"DELETE FROM material"), c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO familia (nombre) VALUES ('b')"), c);

    VERIFICAR_BD(bd_.vaciarTablas({u"marca"_s, u"material"_s, u"tercero"_s, u"sesion"_s}), c);
    for (const QString &tabla : {u"marca"_s, u"material"_s, u"tercero"_s, u"sesion"_s})
        QVERIFY2(recuento().contains(tabla + u": 0/1"_s), qPrintable(tabla));
    QCOMPARE(leer(u"SELECT COUNT(*) FROM familia"_s), u"2"_s);

    VERIFICAR_BD(bd_.vaciar(), c);
    QCOMPARE(recuento(), inicial_);
}

QTEST_GUILESS_MAIN(TstBaseDatosPrueba)
#include "tst_basedatosprueba.moc"
