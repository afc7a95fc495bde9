#include "ui/about_dialog.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QToolButton>

#include "program_identity.h"
#include "toolkit/core/exception_guard.h"
#include "ui/logo.h"
#include "ui/window_font.h"

TfrmAbout::TfrmAbout()
    : TDialogForm(
          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
          WindowFont()),
      SpeedButton1(NewSpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("确定"), 216,
                                  176, 49, 22)),
      Image1(new QLabel(this)),
      Label1(new QLabel(this)),
      lblInfo(new QLabel(this)) {
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(278, 210);

    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guard([this] { SpeedButton1Click(); }); });

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(Logo()));
    Image1->move(56, 12);
    Image1->adjustSize();

    // The two labels are placed but not sized here: Qt fits a child that nobody has resized to
    // its contents when it is first shown. Hidden, nobody sees their size, and laying out their
    // text in the window's font would be the most expensive step of the program's start.
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont noticeFont = WindowFont();
    noticeFont.setBold(true);
    Label1->setFont(noticeFont);
    QPalette noticePalette = Label1->palette();
    noticePalette.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(noticePalette);
    // The program is under the GPL, which lets anyone use it for any purpose.
    Label1->setText(QStringLiteral("遵循GNU GPL 3.0或更高版本"));
    Label1->move(16, 180);

    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setText(QStringLiteral("lblInfo"));
    lblInfo->move(24, 72);

    Guard([this] { FormCreate(); });
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate() {
    // A label shows CR LF as one line break.
    lblInfo->setText(QStringList{
        QStringLiteral("版本：") + QString::fromLatin1(ProgramShortVersion),
        QStringLiteral("适用平台：Windows98/NT/2000/ME/XP/2003"),
        QStringLiteral("本程序为免费软件，欢迎使用和传播。"),
        QStringLiteral("程序设计：墨竹工作室"),
        QString(),
        QStringLiteral("http://www.example.org/"),
    }
                         .join(QStringLiteral("\r\n")));
}

void TfrmAbout::SpeedButton1Click() {
    close();
}
