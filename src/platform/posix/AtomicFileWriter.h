// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/posix/LinkRule.h"

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>

// Writes a whole file so that it is either complete or not there: the bytes go to a new file of
// a random hidden name beside the target, created exclusively and without following links; they
// are flushed to disk (unless told otherwise), and the new file is renamed over the target. A
// failure leaves neither the new file nor any change at the target. The save, the capture tool
// and the autostart entry all write through this class.
//
// Links at the target follow the one rule of LinkRule.h: the user's own link to a regular file is
// followed and the file it names is replaced (the link stays a link); any other link is refused
// before anything is written. The file finally replaced is renamed over, never opened, so a link
// planted there after that check is replaced, not written through.
class AtomicFileWriter {
public:
    // Which step failed, and the errno it failed with; for `link`, why the rule refused.
    struct Failure {
        enum class Step { link, create, write, replace };
        Step step;
        int error = 0;
        std::optional<LinkRefusal> refusal;
    };

    explicit AtomicFileWriter(QString path);

    // The new file's permission bits, set exactly whatever the umask. Unset: those of the file
    // being replaced, or 0666 less the umask for a new file.
    void setMode(mode_t bits) { mode = bits; }
    // The new file's name is "<folder>/<prefix><16 random letters>"; the prefix should start
    // with a dot and must not end in a name some program reads (".desktop").
    void setTemporaryPrefix(QString prefix) { temporaryPrefix = std::move(prefix); }
    // Runs once the new file is complete, just before the rename; an errno other than 0 stops
    // the write as a failed replace.
    void setBeforeReplace(std::function<int()> step) { beforeReplace = std::move(step); }
    // Whether the new file is flushed to disk before the rename, as it is unless told otherwise:
    // a file that its reader takes and deletes at once has no use for the trip.
    void setFlushedToDisk(bool flushed) { flushedToDisk = flushed; }

    std::optional<Failure> write(QByteArrayView bytes) const;
    // The file made of `pieces` one after the other.
    std::optional<Failure> write(std::span<const QByteArrayView> pieces) const;

private:
    QString target;
    std::optional<mode_t> mode;
    QString temporaryPrefix = QStringLiteral(".pixelmarque-");
    std::function<int()> beforeReplace;
    bool flushedToDisk = true;
};
