#include "ui/login_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <stdexcept>
#include <utility>

#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/group_box.h"
#include "ui/about_dialog.h"
#include "ui/found_games.h"
#include "ui/logo.h"
#include "ui/main_window.h"
#include "ui/window_font.h"

bool LoginOk = false;

namespace {

// Gives the control the input focus, refusing one that cannot take it as the platform's
// dialogs do; Qt alone would hand the focus to a control inside a hidden group.
void SetFocus(QWidget& control) {
    if (!control.isVisible() || !control.isEnabled()) {
        throw std::runtime_error("Cannot focus a disabled or invisible window");
    }
    control.setFocus(Qt::OtherFocusReason);
}

}  // namespace

TfrmLogin::TfrmLogin(TfrmMain& frmMain, TfrmAbout& frmAbout)
    : TDialogForm(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, WindowFont()),
      frmMain_(frmMain),
      frmAbout_(frmAbout),
      rbCreate(new QRadioButton(QStringLiteral("建立游戏"), this)),
      rbJoin(new QRadioButton(QStringLiteral("加入游戏"), this)),
      gbServer(new TGroupBox(QStringLiteral("服务器设置"), this)),
      spbOk(NewSpeedButton(this, QStringLiteral("spbOk"), QStringLiteral("确定"), 208, 8, 49, 22)),
      spbExit(NewSpeedButton(this, QStringLiteral("spbExit"), QStringLiteral("退出"), 208, 112, 49,
                             22)),
      Label2(new QLabel(QStringLiteral("主机名称"), gbServer)),
      spbAbout(NewSpeedButton(this, QStringLiteral("spbAbout"), QStringLiteral("关于"), 208, 84, 49,
                              22)),
      Image1(new QLabel(this)) {
    setWindowTitle(QStringLiteral("登录"));
    setFixedSize(263, 140);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(Logo()));
    Image1->move(16, 4);
    Image1->adjustSize();

    rbCreate->setObjectName(QStringLiteral("rbCreate"));
    rbCreate->setGeometry(16, 60, 73, 17);
    rbCreate->setChecked(true);
    rbCreate->installEventFilter(this);

    rbJoin->setObjectName(QStringLiteral("rbJoin"));
    rbJoin->setGeometry(120, 60, 73, 17);
    rbJoin->installEventFilter(this);
    connect(rbJoin, &QRadioButton::toggled, this,
            [this](bool selected) { Guard([&] { rbJoinToggled(selected); }); });

    gbServer->setObjectName(QStringLiteral("gbServer"));
    gbServer->setGeometry(16, 80, 177, 53);
    gbServer->hide();
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 24, 48, 12);

    connect(spbOk, &QToolButton::clicked, this, [this] { Guard([this] { spbOkClick(); }); });
    connect(spbAbout, &QToolButton::clicked, this, [this] { Guard([this] { spbAboutClick(); }); });
    connect(spbExit, &QToolButton::clicked, this, [this] { Guard([this] { spbExitClick(); }); });

    // Tab goes from the selected radio button to the host field while it shows, then down the
    // buttons.
    setTabOrder(spbOk, spbAbout);
    setTabOrder(spbAbout, spbExit);
}

TfrmLogin::~TfrmLogin() = default;

// A line edit lays out its empty text in the application's face when it is made, which loads
// that face too; the dialog's first frame, where the field's group is hidden, waits for neither.
QLineEdit& TfrmLogin::HostField() {
    if (txtHost != nullptr) {
        return *txtHost;
    }
    txtHost = new QLineEdit(gbServer);
    txtHost->setObjectName(QStringLiteral("txtHost"));
    txtHost->setGeometry(64, 20, 105, 20);
    txtHost->installEventFilter(this);
    // Names the field for screen readers, which would else take the group's caption.
    Label2->setBuddy(txtHost);
    setTabOrder(rbJoin, txtHost);
    setTabOrder(txtHost, spbOk);
    // While joining is chosen, the games waiting on the local network are offered in txtHost.
    foundGames_ = new FoundGames(*txtHost, *rbJoin, QString::fromLatin1(GameServiceType), GamePort);
    return *txtHost;
}

void TfrmLogin::rbCreateEnter() {
    gbServer->hide();
}

void TfrmLogin::rbJoinEnter() {
    HostField();
    gbServer->show();
}

void TfrmLogin::spbExitClick() {
    LoginOk = false;
    close();
}

void TfrmLogin::spbOkClick() {
    if (rbCreate->isChecked()) {
        frmMain_.Mode = Role::Host;
    }
    if (rbJoin->isChecked()) {
        frmMain_.Mode = Role::Guest;
        // A game picked from those found is joined on the port it was announced on.
        frmMain_.sockClient.SetHost(HostField().text(), foundGames_->AnnouncedPort());
    }
    LoginOk = true;
    close();
}

// Qt's modal loop does not hand the activation back when it ends; the dialog takes it back
// itself, so that its keys work again.
void TfrmLogin::spbAboutClick() {
    frmAbout_.exec();
    activateWindow();
}

void TfrmLogin::txtHostKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        spbOk->click();
    }
}

void TfrmLogin::rbJoinClick() {
    SetFocus(HostField());
}

// With the mouse and Space, Qt moves the focus before it selects; with the arrow keys it
// selects first. Holding the click back until the focus arrives keeps gbServer visible
// before the focus moves into txtHost either way.
void TfrmLogin::rbJoinToggled(bool selected) {
    if (selected) {
        HostField();
    }
    joinClickPending_ = selected && !rbJoin->hasFocus();
    if (selected && !joinClickPending_) {
        rbJoinClick();
    }
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == rbCreate) {
            Guard([this] { rbCreateEnter(); });
        } else if (watched == rbJoin) {
            Guard([this] {
                rbJoinEnter();
                if (std::exchange(joinClickPending_, false)) {
                    rbJoinClick();
                }
            });
        }
    } else if (event->type() == QEvent::KeyPress && watched == txtHost) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Guard([&] { txtHostKeyDown(key); });
    }
    // Nothing is consumed: the controls go on with their own handling.
    return QDialog::eventFilter(watched, event);
}
