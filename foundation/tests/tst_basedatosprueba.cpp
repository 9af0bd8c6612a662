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

private:
    // Rows and next auto-increment value of every table, "tabla: filas/siguiente".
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
    if (!cambios.isEmpty())
        QVERIFY(recuento() != inicial_ || cambios.first().startsWith(u"UPDATE"_s));

    VERIFICAR_BD(bd_.vaciar(), c);
    QCOMPARE(leer(consulta), esperado);
    QStringList ahora = recuento();
    ahora.removeIf([](const QString &l) { return l.startsWith(u"extra:"_s); });
    QCOMPARE(ahora, inicial_);
    // Twice in a row changes nothing.
    VERIFICAR_BD(bd_.vaciar(), c);
    QCOMPARE(leer(consulta), esperado);
}

QTEST_GUILESS_MAIN(TstBaseDatosPrueba)
#include "tst_basedatosprueba.moc"
