#pragma once

#include "toolkit/widgets/forms.h"

class FoundGames;
class QEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TGroupBox;
class TfrmAbout;
class TfrmMain;

// The start-up dialog's result: false at start, true once OK was pressed, false again after
// Exit. With the main window's Mode and its sockClient's host (with the port a game picked from
// those found was announced on) it is all the dialog hands on; its modal result is not used.
extern bool LoginOk;

// The start-up dialog: the player chooses to create a game or to join one on a named host.
// OK writes the choice into the main window and closes; every other close leaves LoginOk
// false. Closing hides the dialog, which keeps its selection and text.
class TfrmLogin : public TDialogForm {
    Q_OBJECT

public:
    // Both windows must outlive the dialog; neither is used before the dialog is shown.
    TfrmLogin(TfrmMain& frmMain, TfrmAbout& frmAbout);
    ~TfrmLogin() override;

protected:
    // Sees the radio buttons receive the focus and the keys that go down in txtHost.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rbCreateEnter();
    void rbJoinEnter();
    void spbExitClick();
    void spbOkClick();
    void spbAboutClick();
    void txtHostKeyDown(int key);
    void rbJoinClick();

    // txtHost, made the first time joining is chosen, with the games found for it.
    QLineEdit& HostField();
    // rbJoin's selection, put in the order focus-enter first, click second.
    void rbJoinToggled(bool selected);

    TfrmMain& frmMain_;
    TfrmAbout& frmAbout_;

    // Children of the dialog, which deletes them; created in tab order, txtHost when joining is
    // first chosen.
    QRadioButton* rbCreate;
    QRadioButton* rbJoin;
    TGroupBox* gbServer;
    QToolButton* spbOk;
    QToolButton* spbExit;
    QLabel* Label2;
    QLineEdit* txtHost = nullptr;
    QToolButton* spbAbout;
    QLabel* Image1;
    // The games found on the local network, offered in txtHost while joining is chosen.
    FoundGames* foundGames_ = nullptr;

    // rbJoin was selected before it received the focus (Qt's order for the arrow keys);
    // its click runs when the focus arrives.
    bool joinClickPending_ = false;
};
