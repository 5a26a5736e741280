// What the numeric edit fuzz targets share: the offscreen application and the check of the
// edit's text.
#pragma once

#include <QApplication>
#include <QString>

namespace zanto::fuzz {

// Never destroyed: the fuzzer ends through exit(), after Qt's own globals that the
// application's destructor still uses are gone. `nome` must outlive the process.
inline QApplication& aplicacao(char* nome) {
    static int argc = 1;
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// True when `texto` is an optional "-", ASCII digits and at most one `separador` followed by at
// most `decimais` digits. With `separadorSemDecimais` false a separator is refused outright when
// `decimais` is 0.
inline bool textoValido(const QString& texto, QChar separador, int decimais,
                        bool separadorSemDecimais) {
    int i = 0;
    if (i < texto.size() && texto[i] == '-') ++i;
    bool viuSeparador = false;
    int depois = 0;
    for (; i < texto.size(); ++i) {
        if (texto[i] == separador) {
            if (viuSeparador || (decimais == 0 && !separadorSemDecimais)) return false;
            viuSeparador = true;
        } else if (texto[i] >= u'0' && texto[i] <= u'9') {
            if (viuSeparador) ++depois;
        } else {
            return false;
        }
    }
    return depois <= decimais;
}

}  // namespace zanto::fuzz
