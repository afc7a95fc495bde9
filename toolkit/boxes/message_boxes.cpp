#include "toolkit/boxes/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "toolkit/boxes/box_queue.h"
#include "toolkit/boxes/message_box_fit.h"
#include "toolkit/boxes/windows_beneath.h"
#include "toolkit/core/application_title.h"
#include "toolkit/core/exception_guard.h"

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text, std::function<void()> dismissed) {
    // Above a dialog that runs its own modal loop, as its child, so that Qt lets the player
    // reach the box.
    auto* box = new QMessageBox(icon, ApplicationTitle(), text, QMessageBox::NoButton,
                                QApplication::activeModalWidget());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own modality would keep the window system's close from the windows beneath.
    box->setWindowModality(Qt::NonModal);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->setTextFormat(Qt::PlainText);
    FitMessageBox(*box);
    BlockWindowsBeneath(*box);
    QObject::connect(box, &QDialog::finished, box,
                     [dismissed = std::move(dismissed)] { Guard(dismissed); });
    // A box still up when the program ends goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, [box] { delete box; });
    box->show();
}

void ShowBoxOfKind(BoxKind kind, const QString& text, std::function<void()> dismissed) {
    ShowBox(kind == BoxKind::Notice ? QMessageBox::NoIcon : QMessageBox::Critical, text,
            std::move(dismissed));
}

}  // namespace

void ShowNotice(const QString& text) {
    ShowInTurn(BoxKind::Notice, text, ShowBoxOfKind);
}

void ShowErrorReport(const QString& message) {
    ShowInTurn(BoxKind::ErrorReport, ErrorReportText(message), ShowBoxOfKind);
}

void ReportErrorsInBoxes() {
    SetExceptionHandler(
        [](const std::string& message) { ShowErrorReport(QString::fromStdString(message)); });
}

QString ErrorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}
