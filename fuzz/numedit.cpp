// The numeric edit: the value reading of any text, and any typed characters through its key
// filter, after which the text must still be an optional "-", digits and at most one decimal
// separator followed by at most Decimals digits.
#include <QApplication>
#include <QKeyEvent>
#include <cstdint>
#include <cstdlib>

#include "dialogs/TNumEdit.h"

namespace {

QApplication& aplicacao() {
    static int argc = 1;
    static char nome[] = "fuzz_numedit";
    static char* argv[] = {nome, nullptr};
    // Never destroyed: the fuzzer ends through exit(), after Qt's own globals that the
    // application's destructor still uses are gone.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

bool textoValido(const QString& texto, QChar separador, int decimais) {
    int i = 0;
    if (i < texto.size() && texto[i] == '-') ++i;
    bool viuSeparador = false;
    int depois = 0;
    for (; i < texto.size(); ++i) {
        if (texto[i] == separador) {
            if (viuSeparador) return false;
            viuSeparador = true;
        } else if (texto[i].isDigit() && texto[i].unicode() < 128) {
            if (viuSeparador) ++depois;
        } else {
            return false;
        }
    }
    return depois <= decimais;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    aplicacao();
    if (tamanho < 1) return 0;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados + 1), int(tamanho - 1));
    const QChar separador = zanto::TNumEdit::separadorDecimal();
    const double lido = zanto::TNumEdit::lerValor(texto, separador, "edtValor");
    (void)zanto::TNumEdit::formatarFixo(lido, dados[0] % 8, separador);

    zanto::TNumEdit campo;
    campo.setObjectName("edtValor");
    campo.SetDecimals(std::uint8_t(dados[0] % 5));
    campo.SetShowSeparator(dados[0] & 0x80);
    for (QChar c : texto) {
        QKeyEvent tecla(QEvent::KeyPress, c.unicode() < 128 ? c.toUpper().unicode() : 0,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(&campo, &tecla);
        if (!textoValido(campo.text(), separador, campo.Decimals())) std::abort();
    }
    (void)campo.Value();
    (void)campo.textoExibido();
    return 0;
}
