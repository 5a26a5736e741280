#include "dialogs/TNumEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QValidator>
#include <algorithm>

#include "dialogs/Sound.h"
#include "dialogs/Teclado.h"

namespace zanto {

namespace {

bool ehDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Gate of every change of the text that does not come from setText (typing, paste, drop,
// input methods): an optional leading "-", digits, and at most one decimal separator followed
// by at most Decimals digits.
class ValidadorNumero : public QValidator {
  public:
    explicit ValidadorNumero(TNumEdit& edit) : QValidator(&edit), FEdit(edit) {}

    State validate(QString& texto, int&) const override {
        const QChar separador = TNumEdit::separadorDecimal();
        int posicaoSeparador = -1;
        for (int i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            if (ehDigito(c)) continue;
            if (c == u'-' && i == 0) continue;
            if (c == separador && posicaoSeparador < 0 && FEdit.Decimals() > 0) {
                posicaoSeparador = i;
                continue;
            }
            return Invalid;
        }
        if (posicaoSeparador >= 0 && texto.size() - posicaoSeparador - 1 > FEdit.Decimals())
            return Invalid;
        return Acceptable;
    }

  private:
    TNumEdit& FEdit;
};

}  // namespace

TNumEdit::TNumEdit(QWidget* dono) : QLineEdit(dono) {
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    setValidator(new ValidadorNumero(*this));
}

QChar TNumEdit::separadorDecimal() {
    const QString ponto = QLocale().decimalPoint();
    return ponto.isEmpty() ? QChar(u'.') : ponto.at(0);
}

double TNumEdit::lerValor(const QString& texto, QChar separador, const QString& nome) {
    if (texto == nome) return 0;
    QString numero = QStringLiteral("0");
    bool temSeparador = false;
    for (QChar c : texto) {
        if (ehDigito(c)) {
            numero += c;
        } else if (c == separador && !temSeparador) {
            numero += u'.';
            temSeparador = true;
        }
    }
    double valor = numero.toDouble();
    if (numero != QStringLiteral("0") && texto.startsWith(u'-')) valor = -valor;
    return valor;
}

QString TNumEdit::formatarFixo(double valor, int decimais, QChar separador) {
    if (valor == 0) valor = 0;  // no "-0"
    QString texto = QString::number(valor, 'f', decimais);
    texto.replace(u'.', separador);
    return texto;
}

double TNumEdit::Value() const {
    return lerValor(text(), separadorDecimal(), objectName());
}

void TNumEdit::SetValue(double valor) {
    setText(formatarFixo(valor, FDecimals, separadorDecimal()));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetDecimals(std::uint8_t decimais) {
    FDecimals = decimais;
    reformatar();
}

void TNumEdit::SetAlignment(Qt::Alignment alinhamento) {
    FAlignment = alinhamento & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool agrupar) {
    if (agrupar == FShowSeparator) return;
    FShowSeparator = agrupar;
    update();
}

void TNumEdit::reformatar() {
    SetValue(Value());
}

bool TNumEdit::dentroDaFaixa() const {
    if (FMaxValue == 0 && FMinValue == 0) return true;
    const double valor = Value();
    return FMinValue <= valor && valor <= FMaxValue;
}

QString TNumEdit::textoExibido() const {
    const double valor = Value();
    if (!FShowSeparator) return formatarFixo(valor, FDecimals, separadorDecimal());
    return QLocale().toString(valor == 0 ? 0.0 : valor, 'f', FDecimals);
}

void TNumEdit::reescreverTexto(const QString& texto, int cursor) {
    setText(texto);
    setCursorPosition(std::clamp(cursor, 0, static_cast<int>(texto.size())));
}

void TNumEdit::alternarSinal() {
    const double valor = Value();
    const QString texto = text();
    const int cursor = cursorPosition();
    if (valor > 0)
        reescreverTexto(u'-' + texto, cursor + 1);
    else if (valor < 0)
        reescreverTexto(texto.mid(1), cursor - 1);
}

// Returns whether the (possibly replaced) character is to be typed; may edit the text itself.
bool TNumEdit::filtrarCaractere(QChar& c) {
    const QChar separador = separadorDecimal();
    if (c == u',' || c == u'.') c = separador;

    const char16_t u = c.unicode();
    const bool controle = u == 0x03 || u == u'\b' || u == 0x16 || u == 0x18;  // ^C BS ^V ^X
    bool aceito = controle || c == separador || c == u'-' || ehDigito(c);
    const bool nadaSelecionado = !hasSelectedText();
    if (aceito && c != u'-' && Value() < 0 && cursorPosition() == 0 && nadaSelecionado)
        aceito = false;
    if (aceito && c == separador && FDecimals == 0) aceito = false;
    if (!aceito) {
        som::bipar();
        return false;
    }

    const QString texto = text();
    const bool tudoSelecionado = selectedText().size() == texto.size();

    if (c == u'-' && !tudoSelecionado) {
        alternarSinal();
        return false;
    }

    if (c == separador) {
        const auto existente = texto.indexOf(separador);
        if (existente >= 0 && !tudoSelecionado) {
            setCursorPosition(static_cast<int>(existente) + 1);
            return false;
        }
        if (hasSelectedText()) del();
        const QString resto = text();
        const int cursor = cursorPosition();
        if (resto.size() - cursor > FDecimals)
            reescreverTexto(resto.left(cursor + FDecimals), cursor);
        return true;
    }

    // Decimals complete: a digit typed among them replaces the last one. Editing keys
    // (Backspace, copy, paste, cut) are left alone: they must never drop a digit.
    const auto posicaoSeparador = texto.indexOf(separador);
    const int cursor = cursorPosition();
    if (!controle && posicaoSeparador >= 0 && cursor > posicaoSeparador && nadaSelecionado &&
        texto.size() - posicaoSeparador - 1 >= FDecimals) {
        if (cursor < texto.size()) {
            reescreverTexto(texto.left(texto.size() - 1), cursor);
        } else {
            som::bipar();
            return false;
        }
    }
    return true;
}

void TNumEdit::keyPressEvent(QKeyEvent* evento) {
    QChar c = caractereDaTecla(*evento);
    // Keys that type nothing (caret movement, Delete, Enter, Escape) keep the standard handling.
    if (c.isNull() || c == u'\r' || c == u'\x1b') {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    if (!filtrarCaractere(c)) {
        evento->accept();
        return;
    }
    if (c.unicode() < 0x20) {
        QLineEdit::keyPressEvent(evento);  // Backspace, copy, paste, cut
        return;
    }
    insert(QString(c));
    evento->accept();
}

void TNumEdit::focusInEvent(QFocusEvent* evento) {
    const bool entrando = !FEmEdicao;
    FEmEdicao = true;
    QLineEdit::focusInEvent(evento);
    if (!entrando) return;
    setText(formatarFixo(Value(), FDecimals, separadorDecimal()));
    selectAll();
    FSelecionarNoClique = evento->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* evento) {
    QLineEdit::focusOutEvent(evento);
    FSelecionarNoClique = false;
    // Another window or a pop-up taking the focus is not leaving the field.
    if (evento->reason() == Qt::ActiveWindowFocusReason ||
        evento->reason() == Qt::PopupFocusReason || !FEmEdicao)
        return;
    FEmEdicao = false;
    if (dentroDaFaixa() || !isVisible() || !isEnabled()) {
        update();
        return;
    }
    // Take the focus back at once, before the control it was going to receives it.
    FEmEdicao = true;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    if (OnOutOfRange) {
        // From the event loop: the handler may open a modal box, which must not run in the
        // middle of a focus change.
        QPointer<TNumEdit> guarda(this);
        QTimer::singleShot(0, this, [guarda] {
            if (guarda && guarda->OnOutOfRange) guarda->OnOutOfRange(*guarda);
        });
    } else {
        som::bipar();
    }
}

void TNumEdit::mousePressEvent(QMouseEvent* evento) {
    // The click that focused the field selects everything instead of placing the caret.
    if (!hasFocus() && evento->button() == Qt::LeftButton && focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    if (FSelecionarNoClique && evento->button() == Qt::LeftButton) {
        FSelecionarNoClique = false;
        selectAll();
        evento->accept();
        return;
    }
    FSelecionarNoClique = false;
    QLineEdit::mousePressEvent(evento);
}

void TNumEdit::paintEvent(QPaintEvent* evento) {
    if (hasFocus()) {
        QLineEdit::paintEvent(evento);
        return;
    }
    QPainter pintor(this);
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &pintor, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this);
    area = area.marginsRemoved(textMargins());
    area.adjust(2, 0, -2, 0);  // the horizontal margin of the edited text
    if (FAlignment & Qt::AlignRight) area.adjust(0, 0, -1, 0);
    pintor.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::Text)
                              : palette().color(QPalette::Disabled, QPalette::Text));
    pintor.drawText(area, static_cast<int>(FAlignment | Qt::AlignVCenter), textoExibido());
}

}  // namespace zanto
