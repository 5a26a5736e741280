#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>

namespace zanto {

// One-line edit holding a number with a fixed number of decimals. Typed characters are
// filtered (digits, one decimal separator, the sign key toggling the sign); leaving the field
// checks the range and keeps the focus there when it fails; while not focused the value is drawn
// formatted (thousands grouped with ShowSeparator). The decimal and group separators are those
// of the default QLocale. The text never takes anything but an optional leading "-", digits and
// one decimal separator with at most Decimals digits after it: pasted or dropped text that does
// not fit is refused.
class TNumEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TNumEdit(QWidget* dono = nullptr);

    // Left, right (default) or centre.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment alinhamento);
    std::uint8_t Decimals() const { return FDecimals; }
    void SetDecimals(std::uint8_t decimais);
    // Both 0 means no range.
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double valor) { FMaxValue = valor; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double valor) { FMinValue = valor; }
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool agrupar);
    // The number held in the text (see lerValor); writing sets the text in fixed notation with
    // Decimals decimals.
    double Value() const;
    void SetValue(double valor);

    // Raised when leaving the field fails the range check (the focus stays); without a handler
    // a beep sounds. Runs from the event loop right after the focus change.
    std::function<void(TNumEdit&)> OnOutOfRange;

    // What the control draws while it does not have the focus.
    QString textoExibido() const;
    bool dentroDaFaixa() const;

    // The reading rule: 0 when the text equals the control's name; otherwise "0" followed by
    // every digit of the text and its first decimal separator, as a number, negated when that
    // is not just "0" and the text begins with "-". Everything else in the text is skipped.
    static double lerValor(const QString& texto, QChar separador, const QString& nome = {});
    // The value in fixed notation with the given decimals and separator, without grouping.
    static QString formatarFixo(double valor, int decimais, QChar separador);
    static QChar separadorDecimal();

  protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

  private:
    bool filtrarCaractere(QChar& c);
    void alternarSinal();
    void reformatar();
    void reescreverTexto(const QString& texto, int cursor);

    Qt::Alignment FAlignment = Qt::AlignRight;
    std::uint8_t FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    // Between entering the field and leaving it for another control of the window (a switch of
    // window in between does not count as leaving).
    bool FEmEdicao = false;
    bool FSelecionarNoClique = false;
};

}  // namespace zanto
