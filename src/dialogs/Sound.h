#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Sounds of the user interface: the default beep and the playing of a WAV file.
namespace zanto::som {

// The default beep. Goes through the installed hook when there is one (tests observe it there),
// otherwise QApplication::beep().
void bipar();

using FuncaoBipe = std::function<void()>;
// Installs a beep hook and returns the previous one; an empty hook restores the default beep.
FuncaoBipe definirBipe(FuncaoBipe bipe);

// Plays one WAV file at a time, without blocking. Built without Qt Multimedia (the macro
// ZANTO_COM_QT_MULTIMEDIA undefined) it can play nothing and every tocar() fails.
class TReprodutorSom : public QObject {
    Q_OBJECT
  public:
    explicit TReprodutorSom(QObject* dono = nullptr);
    ~TReprodutorSom() override;

    // Starts playing the file. False when it cannot even start: no sound support, no audio
    // output device, or the file does not exist. A failure found later (a file that is not a
    // playable WAV) is reported through falhou().
    bool tocar(const QString& arquivo);

  signals:
    void falhou();

  private:
    struct Dados;
    Dados* d;
};

}  // namespace zanto::som
