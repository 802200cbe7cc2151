#include "app/AppAlerts.h"

#include <QMessageBox>
#include <QString>

void runAlert(const QString& message) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                      QStringLiteral("Pixelmarque"), QMessageBox::Ok);
    alert.setInformativeText(message);
    alert.exec();
}
