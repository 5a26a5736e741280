// The numeric edit: the value reading of any text, and any typed characters through its key
// filter, after which the text must still be an optional "-", digits and at most one decimal
// separator followed by at most Decimals digits.
#include <QApplication>
#include <QKeyEvent>
#include <cstdint>
#include <cstdlib>

#include "NumEditFuzz.h"
#include "dialogs/TNumEdit.h"

namespace {

char nomeAplicacao[] = "fuzz_numedit";

bool textoValido(const QString& texto, QChar separador, int decimais) {
    return zanto::fuzz::textoValido(texto, separador, decimais, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    zanto::fuzz::aplicacao(nomeAplicacao);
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
