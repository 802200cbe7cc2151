// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/SavedFile.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/SystemCalls.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

// `target` is the file the save replaces, after the link rule.
std::optional<QString> checkTarget(const QString& target) {
    // absolutePath() is the folder holding the target, so the second object describes that folder
    // and not the file.
    const QFileInfo file(target);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("Le dossier « %1 » n'existe pas.").arg(folder.absoluteFilePath());
    if (file.isDir())
        return QStringLiteral("« %1 » est un dossier.").arg(file.fileName());
    // A file that does not exist yet skips this test. The message takes errno from the access
    // check, so no other system call may come between the two.
    if (file.exists() && !SystemCalls::mayAccess(target, W_OK))
        return QStringLiteral("Le fichier « %1 » est protégé en écriture (%2).")
            .arg(file.fileName(), SystemCalls::describe(errno));
    return std::nullopt;
}

// Turns a phrase into a sentence: "abc" becomes "Abc.". The emptiness test guards the access to
// the first character.
QString sentence(QString phrase) {
    if (!phrase.isEmpty())
        phrase[0] = phrase[0].toUpper();
    return phrase + QLatin1Char('.');
}

} // namespace

std::optional<QString> writeSavedFile(const QString& path, const QByteArray& bytes) {
    // Links are resolved before anything else, so the checks and the write below concern the file
    // that is really replaced, not the link naming it.
    std::variant<QString, LinkRefusal> target = followOwnLinks(path);
    if (const auto* refusal = std::get_if<LinkRefusal>(&target))
        return sentence(describe(*refusal));
    // The refusal has returned above, so the variant holds the path. This reference points into
    // target, which must stay unchanged until the end.
    const QString& replaced = std::get<QString>(target);
    if (std::optional<QString> problem = checkTarget(replaced))
        return problem;
    // The file the rule led to: the writer's own check of it finds a link only where one was
    // planted since.
    const AtomicFileWriter writer(replaced);
    const std::optional<AtomicFileWriter::Failure> failure = writer.write(bytes);
    if (!failure)
        return std::nullopt;
    using Step = AtomicFileWriter::Failure::Step;
    // A refused link is explained by the rule it broke; a link step without a refusal falls
    // through to the system error below.
    if (failure->step == Step::link && failure->refusal)
        return sentence(describe(*failure->refusal));
    const QString reason = SystemCalls::describe(failure->error);
    // The new file is made beside the target, so a failure to create it is reported against the
    // folder. Failures in other steps get the general message.
    if (failure->step == Step::create)
        return QStringLiteral("Impossible de créer le fichier dans « %1 » (%2).")
            .arg(QFileInfo(replaced).absolutePath(), reason);
    return QStringLiteral("L'écriture a échoué (%1).").arg(reason);
}
