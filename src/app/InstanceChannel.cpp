// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/InstanceChannel.h"

#include "platform/WindowActivation.h"
#include "platform/posix/PrivateFolder.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The body: a format byte, the action, the capture kind, the token with a two-byte size, then
// the number of files and each file's UTF-8 path with a four-byte size. Sizes most significant
// byte first.
constexpr quint8 wireFormat = 1;
static_assert(WindowActivation::maxTokenSize <= 0xFFFF, "the token's size takes two bytes");

template <typename T> void append(QByteArray& out, T value) {
    const T big = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&big), sizeof big);
}

// Reads the body front to back; a read past its end gives nothing.
class BodyReader {
public:
    explicit BodyReader(QByteArrayView body)
        : rest(body) {}

    template <typename T> std::optional<T> number() {
        if (!bytesLeft(sizeof(T)))
            return std::nullopt;
        const T value = qFromBigEndian<T>(rest.data());
        rest = rest.sliced(sizeof(T));
        return value;
    }

    std::optional<QByteArrayView> bytes(quint64 size) {
        if (!bytesLeft(size))
            return std::nullopt;
        const QByteArrayView taken = rest.first(qsizetype(size));
        rest = rest.sliced(qsizetype(size));
        return taken;
    }

    bool bytesLeft(quint64 size) const { return size <= quint64(rest.size()); }
    bool atEnd() const { return rest.isEmpty(); }

private:
    QByteArrayView rest;
};

// An absolute path in valid UTF-8, without the NUL that no file name can hold.
std::optional<QString> decodePath(QByteArrayView bytes) {
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString path = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return path;
}

std::optional<QStringList> readFiles(BodyReader& reader) {
    const std::optional<quint32> count = reader.number<quint32>();
    // Every file takes at least its four-byte size: a count the body cannot hold is refused
    // before any file is read.
    if (!count || !reader.bytesLeft(quint64(*count) * 4))
        return std::nullopt;
    QStringList files;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint32> size = reader.number<quint32>();
        const std::optional<QByteArrayView> bytes = size ? reader.bytes(*size) : std::nullopt;
        const std::optional<QString> path = bytes ? decodePath(*bytes) : std::nullopt;
        if (!path)
            return std::nullopt;
        files.append(*path);
    }
    return files;
}

} // namespace

InstanceAddress InstanceAddress::forThisSession() {
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        const QByteArray folder = runtime + "/pixelmarque";
        const QByteArray socket = folder + "/instance";
        if (socket.size() < qsizetype(sizeof(sockaddr_un::sun_path)) &&
            ensurePrivateDirectory(QFile::decodeName(folder)))
            return {socket, folder + "/instance.lock"};
    }
    // Anyone can bind an abstract name: both ends check who is on the other side.
    return {"@pixelmarque-" + uid, "/tmp/pixelmarque-" + uid + ".lock"};
}

QByteArray encodeInstanceMessage(const InstanceMessage& message) {
    const QByteArray token =
        WindowActivation::isToken(message.activationToken) ? message.activationToken : QByteArray();
    QByteArray body;
    append(body, wireFormat);
    append(body, quint8(message.request.action));
    append(body, quint8(message.request.capture));
    append(body, quint16(token.size()));
    body.append(token);
    append(body, quint32(message.request.files.size()));
    for (const QString& file : message.request.files) {
        const QByteArray path = file.toUtf8();
        append(body, quint32(path.size()));
        body.append(path);
        if (quint64(body.size()) > maxInstanceMessageSize)
            return {};
    }
    return body;
}

std::optional<InstanceMessage> decodeInstanceMessage(QByteArrayView body) {
    if (quint64(body.size()) > maxInstanceMessageSize)
        return std::nullopt;
    BodyReader reader(body);
    const std::optional<quint8> format = reader.number<quint8>();
    const std::optional<quint8> action = reader.number<quint8>();
    const std::optional<quint8> capture = reader.number<quint8>();
    const std::optional<quint16> tokenSize = reader.number<quint16>();
    if (format != wireFormat || !action || *action > quint8(AppRequest::Action::login) ||
        !capture || *capture > quint8(CaptureKind::delayed) || !tokenSize)
        return std::nullopt;
    const std::optional<QByteArrayView> token = reader.bytes(*tokenSize);
    if (!token || !WindowActivation::isToken(*token))
        return std::nullopt;
    std::optional<QStringList> files = readFiles(reader);
    const auto requestAction = AppRequest::Action(*action);
    if (!files || !reader.atEnd() ||
        (requestAction != AppRequest::Action::open && !files->isEmpty()))
        return std::nullopt;
    InstanceMessage message;
    message.request = {requestAction, CaptureKind(*capture), std::move(*files)};
    message.activationToken = token->toByteArray();
    return message;
}
