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
// arguments, one per line, and the PIXELMARQUE_CAPTURE_FILE it was given) and then does what the test asked, with the output path taken as
// its last argument:
//   write    copies the prepared PNG there, as a completed capture
//   cancel   writes nothing, as a cancelled selection
//   garbage  writes bytes that are no image
//   hold     waits until release() is called, then writes the PNG
//   cue      waits for the app's cue, a line or the end of its standard input (cued() says
//            when it came), then writes the PNG
//   cue-hold the same, but once cued waits until release() is called before writing
//   crash    dies of SIGKILL at once
// Each start also records the PIXELMARQUE_CAPTURE_CUE it was given (cueVariable()).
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
case $(cat "$here/behaviour") in
write) cp "$here/capture.png" "$last" ;;
garbage) echo 'pas une image' >"$last" ;;
hold) while [ ! -e "$here/release" ]; do sleep 0.01; done; cp "$here/capture.png" "$last" ;;
cue) read -r _; : >"$here/cued"; cp "$here/capture.png" "$last" ;;
cue-hold)
    read -r _; : >"$here/cued"
    while [ ! -e "$here/release" ]; do sleep 0.01; done; cp "$here/capture.png" "$last" ;;
crash) kill -KILL $$ ;;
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
    QString cueVariable() const {
        QFile file(dir.filePath(QStringLiteral("cue-variable")));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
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
    QTemporaryDir dir;
};
