// The numeric edit under editing: caret moves and selections (arrows, Home, End, with and
// without Shift, and set directly), Delete and Backspace, cut, paste of any text, undo, and
// typed characters, in any order. After every step the text is still an optional "-", digits
// and at most one decimal separator followed by at most Decimals digits, the caret is inside
// it, deleting never adds a character, and the sign key keeps the digits and the caret's place
// relative to them.
// Input: byte 0 picks the decimals and the number format; then pairs of bytes (step, argument).
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "NumEditFuzz.h"
#include "dialogs/TNumEdit.h"

namespace {

char nomeAplicacao[] = "fuzz_numedit_edicao";

bool textoValido(const QString& texto, QChar separador, int decimais) {
    return zanto::fuzz::textoValido(texto, separador, decimais, false);
}

void tecla(zanto::TNumEdit& campo, int codigo, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& texto = {}) {
    QKeyEvent pressiona(QEvent::KeyPress, codigo, mods, texto);
    QApplication::sendEvent(&campo, &pressiona);
    QKeyEvent solta(QEvent::KeyRelease, codigo, mods, texto);
    QApplication::sendEvent(&campo, &solta);
}

// Characters the steps type or paste.
constexpr char16_t kAlfabeto[] = u"0123456789,.-+ a\t";

QString textoColado(std::uint8_t argumento) {
    QString texto;
    for (int i = 0; i < (argumento & 7); ++i)
        texto += QChar(kAlfabeto[(argumento >> 3) * (i + 1) % (std::size(kAlfabeto) - 1)]);
    return texto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    zanto::fuzz::aplicacao(nomeAplicacao);
    if (tamanho < 1) return 0;
    QLocale::setDefault(dados[0] & 0x80 ? QLocale(QLocale::Portuguese, QLocale::Brazil)
                                        : QLocale::c());
    const QChar separador = zanto::TNumEdit::separadorDecimal();

    zanto::TNumEdit campo;
    campo.setObjectName("edtValor");
    campo.SetDecimals(std::uint8_t(dados[0] % 5));
    campo.SetValue((dados[0] & 0x40) ? -1234.5 : 12.5);
    const int decimais = campo.Decimals();
    if (!textoValido(campo.text(), separador, decimais)) std::abort();

    for (std::size_t p = 1; p + 1 < tamanho; p += 2) {
        const std::uint8_t passo = dados[p];
        const std::uint8_t argumento = dados[p + 1];
        const QString antes = campo.text();
        const int cursorAntes = campo.cursorPosition();
        const bool tudoSelecionado = !antes.isEmpty() && campo.selectedText() == antes;
        const Qt::KeyboardModifiers shift = (argumento & 1) ? Qt::ShiftModifier : Qt::NoModifier;
        bool apagando = false;
        bool sinal = false;
        switch (passo % 10) {
            case 0: {
                const int teclas[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
                tecla(campo, teclas[(argumento >> 1) % 4], shift);
                break;
            }
            case 1:
                apagando = true;
                tecla(campo, (argumento & 1) ? Qt::Key_Delete : Qt::Key_Backspace, Qt::NoModifier,
                      (argumento & 1) ? QString() : QStringLiteral("\b"));
                break;
            case 2:
            case 3:
            case 4: {
                const QChar c(kAlfabeto[argumento % (std::size(kAlfabeto) - 1)]);
                sinal = c == u'-' && !tudoSelecionado && campo.selectedText().isEmpty();
                tecla(campo, c.unicode() < 128 ? c.toUpper().unicode() : 0, Qt::NoModifier,
                      QString(c));
                break;
            }
            case 5:
                campo.setCursorPosition(argumento % (antes.size() + 1));
                break;
            case 6:
                campo.setSelection(argumento % (antes.size() + 1),
                                   (argumento >> 4) - 8);  // backwards too
                break;
            case 7:
                QApplication::clipboard()->setText(textoColado(argumento));
                tecla(campo, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
                break;
            case 8:
                apagando = true;
                tecla(campo, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
                break;
            case 9:
                tecla(campo, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
                break;
        }
        const QString depois = campo.text();
        if (!textoValido(depois, separador, decimais)) std::abort();
        if (campo.cursorPosition() < 0 || campo.cursorPosition() > depois.size()) std::abort();
        if (apagando && depois.size() > antes.size()) std::abort();
        if (sinal && depois != antes) {
            // Toggling the sign: the same digits, the caret as far from the end as before.
            auto semSinal = [](const QString& t) { return t.startsWith(u'-') ? t.mid(1) : t; };
            if (semSinal(depois) != semSinal(antes)) std::abort();
            // (A caret before the "-" itself has no digit to keep its place to.)
            const bool antesDoSinal = antes.startsWith(u'-') && cursorAntes == 0;
            if (!antesDoSinal &&
                depois.size() - campo.cursorPosition() != antes.size() - cursorAntes)
                std::abort();
        }
        (void)zanto::TNumEdit::lerValor(depois, separador, campo.objectName());
        (void)campo.textoExibido();
    }
    QLocale::setDefault(QLocale::c());
    return 0;
}
