#include "ui/about_dialog.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QStyle>
#include <QToolButton>

#include "toolkit/exception_guard.h"
#include "ui/logo.h"

namespace {

// "宋体" 12 pixels high; the program start maps the name to an installed face where the
// system lacks it.
QFont DialogFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      SpeedButton1(new QToolButton(this)),
      Image1(new QLabel(this)),
      Label1(new QLabel(this)),
      lblInfo(new QLabel(this)) {
    setWindowTitle(QStringLiteral("关于"));
    setFont(DialogFont());
    setFixedSize(278, 210);

    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("确定"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setGeometry(216, 176, 49, 22);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guard([this] { SpeedButton1Click(); }); });

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(DrawLogo()));
    Image1->move(56, 12);
    Image1->adjustSize();

    Label1->setObjectName(QStringLiteral("Label1"));
    QFont noticeFont = DialogFont();
    noticeFont.setBold(true);
    Label1->setFont(noticeFont);
    QPalette noticePalette = Label1->palette();
    noticePalette.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(noticePalette);
    Label1->setText(QStringLiteral("请勿用于任何商业用途"));
    Label1->move(16, 180);
    Label1->adjustSize();

    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setText(QStringLiteral("lblInfo"));
    lblInfo->move(24, 72);
    lblInfo->adjustSize();

    Guard([this] { FormCreate(); });
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate() {
    // A label shows CR LF as one line break.
    lblInfo->setText(QStringList{
        QStringLiteral("版本：1.1.1"),
        QStringLiteral("适用平台：Windows98/NT/2000/ME/XP/2003"),
        QStringLiteral("本程序为免费软件，欢迎使用和传播。"),
        QStringLiteral("程序设计：墨竹工作室"),
        QString(),
        QStringLiteral("http://www.example.org/"),
    }
                         .join(QStringLiteral("\r\n")));
    lblInfo->adjustSize();
}

void TfrmAbout::SpeedButton1Click() {
    close();
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                             screen()->availableGeometry())
             .topLeft());
}
