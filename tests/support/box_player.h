#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QMessageBox;

// Plays the person at the screen for the message boxes: every box that comes up is dismissed
// with its OK button once it has been up for a while, as a person reads and clicks. It records
// what the person met: the most boxes open at once, and each box's text in the order dismissed.
// It looks every few milliseconds.
class BoxPlayer : public QObject {
public:
    explicit BoxPlayer(int readingMilliseconds = 40);

    int MostOpenAtOnce() const { return mostOpen_; }
    const QStringList& Dismissed() const { return dismissed_; }
    // How many boxes are open now.
    static int OpenBoxes();
    // Runs the event loop until no box has been open for a while (every box that was waiting
    // has come and been dismissed), or gives up after timeoutMilliseconds.
    bool WaitUntilAllDismissed(int timeoutMilliseconds = 20000);

private:
    void Look();

    const int readingMilliseconds_;
    QTimer look_;
    QPointer<QMessageBox> reading_;
    QElapsedTimer readingFor_;
    int mostOpen_ = 0;
    QStringList dismissed_;
};
