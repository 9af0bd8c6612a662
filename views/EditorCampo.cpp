/*
 * Builds the widget that edits one column and wraps it in an EditorCampo subclass that moves
 * values between that widget and QVariant. crear resolves an automatic kind from the column
 * descriptor's type, creates and sizes a widget from the descriptor's size and width, then hands
 * it to envolver. envolver can also wrap a widget built elsewhere, guessing the kind from its
 * class, and picks the wrapper. Wrappers show a value with poner, give it back with mostrado or
 * leer, and tidy their text in alSalir. An empty date is held as the picker's minimum date,
 * fechaVacia, which the picker shows as a blank.
 */
#include "EditorCampo.h"

#include "DescriptorTabla.h"
#include "Formatos.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Refuses an edit that leaves more than `maximo` characters, counted as the server counts them
// (an emoji is one): what would not fit is refused whole, never cut in half.
class LimiteCaracteres : public QValidator
{
public:
    // The validator is parented to the edit, so it is deleted along with it.
    LimiteCaracteres(qsizetype maximo, QObject *padre)
        : QValidator(padre)
        , maximo_(maximo)
    { }
    // The whole candidate text is counted, so a paste that overflows is refused entirely;
    // Intermediate is never returned, so nothing over the limit is ever shown.
    State validate(QString &texto, int &) const override
    {
        return contarCaracteres(texto) <= maximo_ ? Acceptable : Invalid;
    }

private:
    qsizetype maximo_;
};

// A date picker at its minimum shows this blank text and stands for an empty column.
const QDate fechaVacia(1899, 12, 30);

// A missing descriptor counts as not whole.
bool esEntera(const esquema::Columna *d)
{
    return d && (d->tipo == esquema::Tipo::Entero32 || d->tipo == esquema::Tipo::Entero64);
}

// A format of zeros alone pads a whole number ("00000" for a postcode) and reads back as typed.
bool esRelleno(const char *formato)
{
    // For example "00000" is a padding format, while "0.00" and an empty format are not.
    const QString f = QString::fromUtf8(formato);
    return !f.isEmpty() && std::all_of(f.begin(), f.end(), [](QChar c) { return c == u'0'; });
}

// Zero means no size limit; callers test tamano > 0 before applying one.
int tamanoDe(const esquema::Columna *d)
{
    return d ? d->tamano : 0;
}

// A date field that Tab and Shift+Tab leave at once, empty or not, as every other field does:
// the day, month and year are typed in a row or reached with the arrow keys. A digit typed into
// an empty field starts a date there (today's, its day being typed over) instead of being
// shown as loose text and dropped on leaving.
class CampoFecha : public QDateTimeEdit
{
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    // Calls the QWidget version directly, skipping QDateTimeEdit's, which would move between the
    // day, month and year sections instead of leaving the field.
    bool focusNextPrevChild(bool siguiente) override
    {
        return QWidget::focusNextPrevChild(siguiente);
    }

    void keyPressEvent(QKeyEvent *evento) override
    {
        // A date at or below the minimum is the empty date; only a single digit typed into an
        // editable field triggers this.
        if (!isReadOnly() && date() <= minimumDate() && evento->text().size() == 1
            && evento->text().at(0).isDigit()) {
            // The day section is selected before the base handler runs, so the digit it then
            // processes replaces today's day.
            setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
            setSelectedSection(QDateTimeEdit::DaySection);
        }
        QDateTimeEdit::keyPressEvent(evento);
    }
};

// The month of a date picker's popup with a "Hoy" button under it that picks today's date and
// closes the popup, as a click on a day does. An empty date opens on today's month.
class CalendarioConHoy : public QCalendarWidget
{
public:
    explicit CalendarioConHoy(QWidget *parent)
        : QCalendarWidget(parent)
        , hoy_(new QPushButton(QStringLiteral("Hoy"), this))
    {
        hoy_->setObjectName(QStringLiteral("bHoy"));
        hoy_->setAutoDefault(false);
        // The button is placed under the month only when the calendar's layout is a box layout;
        // otherwise it stays hidden and enCapa_ stays false, leaving the size hints unchanged.
        if (auto *capa = qobject_cast<QBoxLayout *>(layout())) {
            capa->addWidget(hoy_);
            enCapa_ = true;
        } else {
            hoy_->hide();
        }
        // Emitting activated makes the date picker handle "Hoy" the same way it handles a clicked
        // day.
        connect(hoy_, &QPushButton::clicked, this, [this] {
            const QDate hoy = QDate::currentDate();
            setSelectedDate(hoy);
            Q_EMIT activated(hoy);
        });
    }

    // The month alone leaves no room for the button.
    QSize sizeHint() const override { return conBoton(QCalendarWidget::sizeHint()); }
    // Both size hints add the button's height, so the popup is sized to fit it.
    QSize minimumSizeHint() const override { return conBoton(QCalendarWidget::minimumSizeHint()); }

protected:
    void showEvent(QShowEvent *evento) override
    {
        QCalendarWidget::showEvent(evento);
        // An empty date would leave the calendar on the minimum date's month, so it opens on
        // today's page instead.
        if (selectedDate() <= fechaVacia) {
            const QDate hoy = QDate::currentDate();
            setCurrentPage(hoy.year(), hoy.month());
        }
    }

private:
    QSize conBoton(QSize tamano) const
    {
        if (!enCapa_)
            return tamano;
        // Spacing may be negative, meaning the style default, so it is clamped at zero; for
        // example a 180 px month, a 24 px button and 6 px spacing give 210 px.
        tamano.rheight() += hoy_->sizeHint().height() + std::max(0, layout()->spacing());
        // The width grows only when the button is wider than the month.
        tamano.rwidth() = std::max(tamano.width(), hoy_->sizeHint().width());
        return tamano;
    }

    QPushButton *hoy_;
    bool enCapa_ = false;
};

// An editor over a widget of class W.
template<class W>
class EditorDe : public EditorCampo
{
public:
    // e_ holds the widget with its own class, sparing each subclass a cast.
    EditorDe(W *e, TipoEditor tipo, const esquema::Columna *d)
        : EditorCampo(e, tipo, d)
        , e_(e)
    { }

protected:
    W *e_;
};

class EditorLinea : public EditorDe<QLineEdit>
{
public:
    using EditorDe::EditorDe;
    void poner(const QVariant &valor) override { e_->setText(valor.toString()); }
    QVariant mostrado() const override { return e_->text(); }
    void soloLectura() override { e_->setReadOnly(true); }
    QLineEdit *linea() const override { return e_; }
};

// Numbers typed as text: whole numbers take digits alone, real numbers the Spanish decimal
// comma (a typed "." becomes one).
class EditorNumero : public EditorLinea
{
public:
    // A whole number is either requested as the Entero kind or follows from a whole-typed column.
    EditorNumero(QLineEdit *e, TipoEditor tipo, const esquema::Columna *d)
        : EditorLinea(e, tipo, d)
        , entero_(tipo == TipoEditor::Entero || esEntera(d))
    { }

    void poner(const QVariant &valor) override
    {
        // A null or invalid value shows as a blank field; anything else goes through texto.
        e_->setText(valor.isNull() || !valor.isValid() ? QString() : texto(valor.toDouble()));
    }
    // A blank field reads as a null value and succeeds; refused text is returned in `error` as
    // typed.
    bool leer(QVariant &valor, QString &error) const override
    {
        const QString t = e_->text().trimmed();
        error.clear();
        if (t.isEmpty()) {
            valor = QVariant();
            return true;
        }
        const std::optional<double> n = analizarNumero(t);
        if (entero_) {
            // "4.5" is not 45: a whole number has no separators at all.
            const bool digitos = std::all_of(t.begin(), t.end(), [](QChar c) {
                return c.isDigit() || c == u'-' || c == u'+';
            });
            // Text is refused when it does not parse, holds anything but digits and signs, or has
            // a fraction; "12" gives 12, while "4.5" fails the digit test.
            if (!n || !digitos || *n != static_cast<double>(static_cast<qint64>(*n))) {
                error = t;
                return false;
            }
            valor = static_cast<qint64>(*n);
            return true;
        }
        // A real number is refused only when analizarNumero cannot read it.
        if (!n) {
            error = t;
            return false;
        }
        valor = *n;
        return true;
    }
    // Text that reads and is not blank is rewritten in its formatted form; text that does not read
    // is left as typed so the user can correct it.
    void alSalir() override
    {
        QVariant v;
        QString error;
        if (leer(v, error) && !v.isNull())
            e_->setText(texto(v.toDouble()));
    }

private:
    // A whole number with no format set by establecerFormato shows its plain digits; every other
    // number goes through formatearNumero with formato_.
    QString texto(double n) const
    {
        if (entero_ && formato_.isEmpty())
            return QString::number(static_cast<qint64>(n));
        return formatearNumero(n, formato_);
    }

    bool entero_;
};

class EditorMultilinea : public EditorDe<QPlainTextEdit>
{
public:
    using EditorDe::EditorDe;
    void poner(const QVariant &valor) override { e_->setPlainText(valor.toString()); }
    QVariant mostrado() const override { return e_->toPlainText(); }
    void soloLectura() override { e_->setReadOnly(true); }
    bool usaFlechas() const override { return true; }
};

class EditorLista : public EditorDe<QComboBox>
{
public:
    using EditorDe::EditorDe;
    // An editable list takes the text as it is; a fixed list has to find it among its items.
    void poner(const QVariant &valor) override
    {
        const QString texto = valor.toString();
        if (tipo_ != TipoEditor::ListaFija) {
            e_->setCurrentText(texto);
            return;
        }
        int i = e_->findText(texto);
        // A stored value that is not (or no longer) among the items shows as it is: an empty
        // box would look like no value, and the user would "mend" it into a wrong one.
        if (i < 0 && !texto.isEmpty()) {
            e_->addItem(texto);
            i = e_->count() - 1;
        }
        // An empty text that matches no item leaves the index at -1, which clears the box.
        e_->setCurrentIndex(i);
    }
    QVariant mostrado() const override { return e_->currentText(); }
    bool usaFlechas() const override { return true; }
    QLineEdit *linea() const override { return e_->lineEdit(); }
};

class EditorCasilla : public EditorDe<QCheckBox>
{
public:
    using EditorDe::EditorDe;
    void poner(const QVariant &valor) override
    {
        // Only "S" checks the box, so a null value shows unchecked and mostrado then gives "N".
        e_->setChecked(valor.toString() == QLatin1String("S"));
    }
    QVariant mostrado() const override
    {
        return e_->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    }
};

class EditorEntero : public EditorDe<QSpinBox>
{
public:
    using EditorDe::EditorDe;
    void poner(const QVariant &valor) override
    {
        // A spin box cannot show a blank, so a null value shows as 0 and reads back as 0.
        e_->setValue(valor.isNull() || !valor.isValid() ? 0 : valor.toInt());
    }
    QVariant mostrado() const override { return e_->value(); }
    void soloLectura() override { e_->setReadOnly(true); }
};

class EditorFecha : public EditorDe<QDateTimeEdit>
{
public:
    using EditorDe::EditorDe;
    void poner(const QVariant &valor) override
    {
        // A null value is shown as the minimum date, which the picker displays as its blank
        // special text.
        if (valor.isNull() || !valor.isValid())
            e_->setDateTime(QDateTime(fechaVacia, QTime(0, 0)));
        else if (valor.typeId() == QMetaType::QDate)
            e_->setDateTime(QDateTime(valor.toDate(), QTime(0, 0)));
        else
            e_->setDateTime(valor.toDateTime());
    }
    QVariant mostrado() const override
    {
        const QDateTime m = e_->dateTime();
        // The minimum date gives back a null QDateTime-typed value; the Fecha kind drops the time
        // of day.
        if (m.date() <= fechaVacia)
            return QVariant(QMetaType(QMetaType::QDateTime));
        return tipo_ == TipoEditor::Fecha ? QDateTime(m.date(), QTime(0, 0)) : m;
    }
    void soloLectura() override { e_->setReadOnly(true); }
};

// A time of day typed as "HH:mm" ("9:30" and "0930" read too). Blank is no time at all; what
// does not read as a time of day is refused, never taken for blank.
class EditorHora : public EditorLinea
{
public:
    using EditorLinea::EditorLinea;
    void poner(const QVariant &valor) override
    {
        const QTime h = valor.toTime();
        e_->setText(valor.isNull() || !h.isValid() ? QString() : h.toString(u"HH:mm"));
    }
    bool leer(QVariant &valor, QString &error) const override
    {
        const QString t = e_->text().trimmed();
        error.clear();
        if (t.isEmpty()) {
            // A blank field is a null QTime-typed value, not a failure.
            valor = QVariant(QMetaType(QMetaType::QTime));
            return true;
        }
        // The pattern takes one or two hour digits, an optional ':' or '.', then two minute
        // digits: "930" backtracks to 9:30, while "25:00" matches but gives an invalid QTime and
        // is refused.
        static const QRegularExpression forma(u"^(\\d{1,2})[:.]?(\\d{2})$"_s);
        const QRegularExpressionMatch m = forma.match(t);
        const QTime h
                = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt()) : QTime();
        if (!h.isValid()) {
            error = t;
            return false;
        }
        valor = h;
        return true;
    }
    // Readable text is rewritten as HH:mm, so "930" becomes "09:30"; unreadable text is left as
    // typed.
    void alSalir() override
    {
        QVariant valor;
        QString error;
        if (leer(valor, error))
            poner(valor);
    }
};

// A missing descriptor, or a text or binary column, falls back to a single-line text editor.
TipoEditor tipoPorColumna(const esquema::Columna *d)
{
    if (!d)
        return TipoEditor::Texto;
    switch (d->tipo) {
    case esquema::Tipo::TextoLargo:
        return TipoEditor::Multilinea;
    case esquema::Tipo::Real:
    case esquema::Tipo::Entero32:
    case esquema::Tipo::Entero64:
        return TipoEditor::Numero;
    case esquema::Tipo::Fecha:
    case esquema::Tipo::FechaHora:
        return TipoEditor::Fecha;
    case esquema::Tipo::Hora:
        return TipoEditor::Hora;
    case esquema::Tipo::Texto:
    case esquema::Tipo::Binario:
        break;
    }
    return TipoEditor::Texto;
}

} // namespace

// This base version disables the widget; subclasses that override it keep their widget enabled but
// read-only, while lists and check boxes use this one.
void EditorCampo::soloLectura()
{
    widget_->setEnabled(false);
}

// Sized on the widest digit so that any number of that length fits; six digits at 7 px each give
// 42 px.
int anchoCaracteres(const QWidget *widget, int caracteres)
{
    const QFontMetrics m = widget->fontMetrics();
    int ancho = 0;
    for (char c = '0'; c <= '9'; ++c)
        ancho = std::max(ancho, m.horizontalAdvance(QLatin1Char(c)));
    return ancho * caracteres;
}

std::unique_ptr<EditorCampo> EditorCampo::crear(TipoEditor tipo, const esquema::Columna *d,
                                                const QStringList &valores, QWidget *padre)
{
    // An automatic kind is resolved from the column's type before the widget is chosen.
    if (tipo == TipoEditor::Automatico)
        tipo = tipoPorColumna(d);
    const int tamano = tamanoDe(d);
    // Texts are sized on the average letter, numbers and codes on the widest digit.
    const int letra = padre->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    const int ancho = d ? d->ancho : 0;
    QWidget *editor = nullptr;
    switch (tipo) {
    case TipoEditor::Automatico:
    case TipoEditor::Texto:
    case TipoEditor::Contrasena: {
        auto *e = new QLineEdit(padre);
        // The minimum width is clamped to between 4 and 50 letters, so a size of 2 gets 4 letters
        // and a size of 200 gets 50.
        if (tamano > 0) {
            e->setValidator(new LimiteCaracteres(tamano, e));
            e->setMinimumWidth(letra * std::clamp(tamano, 4, 50) + 12);
        }
        // Set after the size-based width, so the column's own width replaces it.
        if (ancho > 0)
            e->setMinimumWidth(anchoCaracteres(e, ancho) + 12);
        if (tipo == TipoEditor::Contrasena)
            e->setEchoMode(QLineEdit::Password);
        editor = e;
        break;
    }
    case TipoEditor::Numero: {
        auto *e = new QLineEdit(padre);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Numbers are capped at 16 letters wide; a column width replaces the cap.
        e->setMaximumWidth(letra * 16 + 12);
        if (ancho > 0)
            e->setMaximumWidth(anchoCaracteres(e, ancho) + 12);
        editor = e;
        break;
    }
    case TipoEditor::Multilinea: {
        auto *e = new QPlainTextEdit(padre);
        // Tab moves focus to the next field instead of typing a tab character.
        e->setTabChangesFocus(true);
        e->setMinimumWidth(letra * 50 + 12);
        e->setFixedHeight(padre->fontMetrics().lineSpacing() * 4 + 12);
        if (tamano > 0) {
            // A plain text edit takes no validator, so overflowing text is cut after each change;
            // the re-emitted textChanged finds it within the limit and does nothing.
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, tamano] {
                const QString t = e->toPlainText();
                if (contarCaracteres(t) > tamano) {
                    e->setPlainText(cortarCaracteres(t, tamano));
                    e->moveCursor(QTextCursor::End);
                }
            });
        }
        editor = e;
        break;
    }
    case TipoEditor::ListaFija:
    case TipoEditor::ListaAbierta: {
        auto *e = new QComboBox(padre);
        e->setEditable(tipo == TipoEditor::ListaAbierta);
        e->addItems(valores);
        // With NoInsert, text typed into an open list is never added to its items.
        e->setInsertPolicy(QComboBox::NoInsert);
        if (tipo == TipoEditor::ListaAbierta && tamano > 0)
            e->setValidator(new LimiteCaracteres(tamano, e));
        e->setMinimumWidth(letra * 20);
        editor = e;
        break;
    }
    case TipoEditor::Casilla:
        editor = new QCheckBox(padre);
        break;
    case TipoEditor::Hora: {
        auto *e = new QLineEdit(padre);
        // Five characters hold "HH:mm".
        e->setMaxLength(5);
        e->setPlaceholderText(u"hh:mm"_s);
        e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        e->setMaximumWidth(anchoCaracteres(e, 6) + 12);
        editor = e;
        break;
    }
    case TipoEditor::Entero: {
        // A line rather than a spin box, whose Spanish reading takes "4.5" for 45.
        auto *e = new QLineEdit(padre);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setMaximumWidth(anchoCaracteres(e, 6) + 12);
        editor = e;
        break;
    }
    case TipoEditor::Fecha:
    case TipoEditor::FechaHora: {
        auto *e = new CampoFecha(padre);
        e->setDisplayFormat(tipo == TipoEditor::Fecha ? QStringLiteral("dd/MM/yyyy")
                                                      : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // The minimum date combined with the blank special text is what shows and stores an empty
        // date; the extra 30 px leave room for the popup button.
        e->setCalendarPopup(true);
        e->setCalendarWidget(new CalendarioConHoy(e));
        e->setMinimumDate(fechaVacia);
        e->setSpecialValueText(QStringLiteral(" "));
        e->setMaximumWidth(anchoCaracteres(e, tipo == TipoEditor::Fecha ? 14 : 22) + 30);
        editor = e;
        break;
    }
    }
    return envolver(editor, tipo, d);
}

std::unique_ptr<EditorCampo> EditorCampo::envolver(QWidget *widget, TipoEditor tipo,
                                                   const esquema::Columna *d)
{
    // A widget's class decides its kind: a QLineEdit stays Texto unless the column is numeric, and
    // a date edit showing any time section becomes FechaHora.
    if (tipo == TipoEditor::Automatico) {
        tipo = TipoEditor::Texto;
        if (qobject_cast<QCheckBox *>(widget))
            tipo = TipoEditor::Casilla;
        else if (qobject_cast<QComboBox *>(widget))
            tipo = TipoEditor::ListaAbierta;
        else if (qobject_cast<QPlainTextEdit *>(widget))
            tipo = TipoEditor::Multilinea;
        else if (qobject_cast<QSpinBox *>(widget))
            tipo = TipoEditor::Entero;
        else if (auto *f = qobject_cast<QDateTimeEdit *>(widget))
            tipo = (f->displayedSections() & QDateTimeEdit::TimeSections_Mask)
                    ? TipoEditor::FechaHora
                    : TipoEditor::Fecha;
        else if (d && tipoPorColumna(d) == TipoEditor::Numero)
            tipo = TipoEditor::Numero;
    }
    switch (tipo) {
    case TipoEditor::Entero:
        // Only a spin box gets EditorEntero; any other widget falls through and is taken as the
        // line edit that crear builds for Entero.
        if (auto *spin = qobject_cast<QSpinBox *>(widget))
            return std::make_unique<EditorEntero>(spin, tipo, d);
        [[fallthrough]];
    case TipoEditor::Numero: {
        // The widget must be a QLineEdit for this kind; the static cast does not check it.
        auto e = std::make_unique<EditorNumero>(static_cast<QLineEdit *>(widget), tipo, d);
        // Only real columns accept the decimal point as a separator.
        e->establecerPuntoDecimal(d && d->tipo == esquema::Tipo::Real);
        // A zero-only format on a whole column becomes the display format, so codes keep their
        // padding.
        if (esEntera(d) && esRelleno(d->formato))
            e->establecerFormato(QString::fromUtf8(d->formato));
        return e;
    }
    case TipoEditor::Multilinea:
        return std::make_unique<EditorMultilinea>(static_cast<QPlainTextEdit *>(widget), tipo, d);
    case TipoEditor::ListaFija:
    case TipoEditor::ListaAbierta:
        return std::make_unique<EditorLista>(static_cast<QComboBox *>(widget), tipo, d);
    case TipoEditor::Casilla:
        return std::make_unique<EditorCasilla>(static_cast<QCheckBox *>(widget), tipo, d);
    case TipoEditor::Fecha:
    case TipoEditor::FechaHora:
        return std::make_unique<EditorFecha>(static_cast<QDateTimeEdit *>(widget), tipo, d);
    case TipoEditor::Hora:
        return std::make_unique<EditorHora>(static_cast<QLineEdit *>(widget), tipo, d);
    case TipoEditor::Automatico:
    case TipoEditor::Texto:
    case TipoEditor::Contrasena:
        break;
    }
    // Text and password kinds, and any kind left unmatched, get a plain line editor over a
    // QLineEdit.
    return std::make_unique<EditorLinea>(static_cast<QLineEdit *>(widget), tipo, d);
}
