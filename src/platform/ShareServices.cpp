#include "platform/ShareServices.h"
#include "platform/PlatformChoice.h"
#include "platform/null/NullShareServices.h"
#include "platform/xdg/XdgShareServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

std::shared_ptr<ShareServices> ShareServices::system() {
    static const std::shared_ptr<ShareServices> chosen = []() -> std::shared_ptr<ShareServices> {
        if (nullPlatformForced())
            return std::make_shared<NullShareServices>();
        return std::make_shared<XdgShareServices>();
    }();
    return chosen;
}

ShareService copyFileService() {
    return {QStringLiteral("Copier le fichier"), [](const QString& filePath) {
                const QUrl url = QUrl::fromLocalFile(filePath);
                auto* data = new QMimeData;
                data->setUrls({url});
                // GNOME's file manager and its relatives paste only this private form.
                data->setData(QStringLiteral("x-special/gnome-copied-files"),
                              QByteArrayLiteral("copy\n") + url.toEncoded());
                QGuiApplication::clipboard()->setMimeData(data);
            }};
}
