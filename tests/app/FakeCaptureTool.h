// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for pixelmarque-screencapture: a shell script that records each start (its
// arguments, one per line, and the PIXELMARQUE_CAPTURE_FILE it was given) and then does what the
// test asked, with the output path taken as its last argument:
//   write    copies the prepared PNG there, as a completed capture
//   cancel   writes nothing, as a cancelled selection
//   garbage  writes bytes that are no image
//   hold     waits until release() is called, then writes the PNG
//   cue      waits for the app's cue, a line or the end of its standard input (cued() says
//            when it came), then writes the PNG
//   cue-hold the same, but once cued waits until release() is called before writing
//   crash    dies of SIGKILL at once
//   fail     writes a note and then its reason on standard error, as the real tool does, and
//            exits with status 1
//   mute     exits with status 1 without a word
//   flood    writes 200 000 lines on standard error, the last one 3000 bytes long, and exits
//            with status 1
//   portal   says on standard output that it waits on the portal, waits until release() is
//            called, then says the portal answered and writes the PNG
//   portal-fail  says it waits on the portal, and 2.5 s later fails as `fail` does
//   overlay  says it waited on the portal and was answered, then waits until release() is
//            called (its overlay is up) and writes the PNG
// Each start also records the PIXELMARQUE_CAPTURE_CUE it was given (cueVariable()), the
// PIXELMARQUE_CAPTURE_STATUS (statusVariable()) and its process id (pids()).
class FakeCaptureTool {
public:
    FakeCaptureTool() {
        QDir(dir.path()).mkdir(QStringLiteral("calls"));
        QDir(dir.path()).mkdir(QStringLiteral("pending"));
        setBehaviour(QStringLiteral("write"));
        setImage(QSize(320, 200), Qt::darkCyan);
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral(R"(#!/bin/sh
here='%1'
for last; do :; done
call=$(mktemp "$here/pending/XXXXXXXX")
printf '%s\n' "${PIXELMARQUE_CAPTURE_FILE-(unset)}" >>"$here/hints"
printf '%s\n' "$@" >"$call" && mv "$call" "$here/calls/"
printf '%s' "${PIXELMARQUE_CAPTURE_CUE-unset}" >"$here/cue-variable"
printf '%s' "${PIXELMARQUE_CAPTURE_STATUS-unset}" >"$here/status-variable"
echo $$ >>"$here/pids"
hold() { while [ ! -e "$here/release" ]; do sleep 0.01; done; }
case $(cat "$here/behaviour") in
write) cp "$here/capture.png" "$last" ;;
garbage) echo 'pas une image' >"$last" ;;
hold) while [ ! -e "$here/release" ]; do sleep 0.01; done; cp "$here/capture.png" "$last" ;;
cue) read -r _; : >"$here/cued"; cp "$here/capture.png" "$last" ;;
cue-hold)
    read -r _; : >"$here/cued"
    while [ ! -e "$here/release" ]; do sleep 0.01; done; cp "$here/capture.png" "$last" ;;
crash) kill -KILL $$ ;;
fail)
    echo 'pixelmarque-screencapture : une remarque sans importance' >&2
    echo 'pixelmarque-screencapture : le portail a refusé  la capture.' >&2
    exit 1 ;;
mute) exit 1 ;;
flood)
    yes 'pixelmarque-screencapture : une ligne de trop' | head -n 200000 >&2
    printf 'pixelmarque-screencapture : %03000d\n' 0 >&2
    exit 1 ;;
portal) echo portal; hold; echo answered; cp "$here/capture.png" "$last" ;;
portal-fail)
    echo portal; sleep 2.5
    echo 'pixelmarque-screencapture : le portail a refusé  la capture.' >&2
    exit 1 ;;
overlay) echo portal; echo answered; hold; cp "$here/capture.png" "$last" ;;
esac
exit 0
)")
                         .arg(dir.path())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return dir.filePath(QStringLiteral("pixelmarque-screencapture")); }

    void setBehaviour(const QString& behaviour) {
        QFile file(dir.filePath(QStringLiteral("behaviour")));
        file.open(QIODevice::WriteOnly);
        file.write(behaviour.toUtf8());
    }
    // The picture a completed capture writes, at 72 dpi.
    void setImage(QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        image.save(dir.filePath(QStringLiteral("capture.png")), "PNG");
    }
    void release() {
        QFile file(dir.filePath(QStringLiteral("release")));
        file.open(QIODevice::WriteOnly);
    }

    bool cued() const { return QFile::exists(dir.filePath(QStringLiteral("cued"))); }
    QString cueVariable() const { return read(QStringLiteral("cue-variable")); }
    QString statusVariable() const { return read(QStringLiteral("status-variable")); }
    // The process ids of the starts so far, in their order.
    QList<qint64> pids() const {
        QList<qint64> all;
        for (const QString& line : read(QStringLiteral("pids")).split(u'\n', Qt::SkipEmptyParts))
            all.append(line.toLongLong());
        return all;
    }

    // The argument lists of the starts so far (the start order is not kept).
    QList<QStringList> calls() const {
        QList<QStringList> all;
        const QDir calls(dir.filePath(QStringLiteral("calls")));
        for (const QString& name : calls.entryList({QStringLiteral("*")}, QDir::Files)) {
            QFile file(calls.filePath(name));
            file.open(QIODevice::ReadOnly);
            QString text = QString::fromUtf8(file.readAll());
            text.chop(1);
            all.append(text.split(u'\n'));
        }
        return all;
    }

    // The PIXELMARQUE_CAPTURE_FILE of each start, "(unset)" where it had none.
    QStringList hints() const {
        QFile file(dir.filePath(QStringLiteral("hints")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        text.chop(1);
        return text.split(u'\n');
    }

private:
    QString read(const QString& name) const {
        QFile file(dir.filePath(name));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir dir;
};
