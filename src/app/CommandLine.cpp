// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/CommandLine.h"

#include "app/ImageFile.h"

#include <QDir>

#include <array>
#include <optional>
#include <utility>

namespace {

// Turns a launch's arguments into a request for the app or an exit with a status and text, and
// writes the arguments of a capture the other way round. parseCommandLine first separates options
// from words, then lets the first word choose parseCapture or parseOpen. Both directions share
// captureWords, so what captureArguments writes is what the parser reads. The disk is left alone
// until checkImageFiles, a separate step for the paths of an open request.
const QString usage = QStringLiteral(
    "Utilisation : pixelmarque [COMMANDE]\n"
    "Captures d'écran annotées, depuis la zone de notification.\n"
    "\n"
    "Commandes :\n"
    "  (aucune)              démarre Pixelmarque, ou rien de plus s'il tourne déjà\n"
    "  capture area          capture une zone de l'écran\n"
    "  capture window        capture une fenêtre\n"
    "  capture screen        capture l'écran entier\n"
    "  capture delayed       capture l'écran entier dans 5 secondes\n"
    "  open [FICHIER...]     ouvre des images à annoter (sans fichier : le choix d'une image)\n"
    "\n"
    "Options :\n"
    "      --autostart       démarre sans fenêtre, comme à l'ouverture de session\n"
    "  -h, --help            affiche cette aide\n"
    "      --version         affiche la version\n"
    "\n"
    "Si Pixelmarque tourne déjà, la commande lui est transmise.\n"
    "\n"
    "Raccourcis globaux : Ctrl+Maj+2 (zone), Ctrl+Maj+1 (écran entier), Ctrl+Alt+Maj+3 (fenêtre).\n"
    "Sous sway, qui ne les offre pas aux programmes, ajoutez à ~/.config/sway/config :\n"
    "  bindsym --to-code Ctrl+Shift+2 exec pixelmarque capture area\n"
    "  bindsym --to-code Ctrl+Shift+1 exec pixelmarque capture screen\n"
    "  bindsym --to-code Ctrl+Shift+Alt+3 exec pixelmarque capture window\n");

QString quoted(const QString& text) {
    return QStringLiteral("« ") + text + QStringLiteral(" »");
}

// `problem` is a fragment without a final newline: the program's name, the line break and the hint
// are added here. Status 2 sets misuse apart from the 0 of help and version.
CommandLineExit usageError(const QString& problem) {
    return {2,
            {},
            QStringLiteral("pixelmarque : ") + problem +
                QStringLiteral("\nEssayez « pixelmarque --help » pour en savoir plus.\n")};
}

// The word of each capture on the command line.
constexpr std::array<std::pair<CaptureKind, const char*>, 4> captureWords{{
    {CaptureKind::area, "area"},
    {CaptureKind::window, "window"},
    {CaptureKind::fullScreen, "screen"},
    {CaptureKind::delayed, "delayed"},
}};

// The match is exact and case-sensitive: "area" is found, "Area" is not.
std::optional<CaptureKind> captureKindNamed(const QString& word) {
    for (const auto& [kind, name] : captureWords)
        if (word == QLatin1String(name))
            return kind;
    return std::nullopt;
}

// words[0] is "capture" itself, so exactly two words are right. The size checks come first because
// words[1] and words[2] are read without any other guard.
CommandLineResult parseCapture(const QStringList& words) {
    if (words.size() < 2)
        return usageError(
            QStringLiteral("capture attend un type : area, window, screen ou delayed"));
    if (words.size() > 2)
        return usageError(QStringLiteral("argument en trop ") + quoted(words[2]));
    const std::optional<CaptureKind> kind = captureKindNamed(words[1]);
    if (!kind)
        return usageError(QStringLiteral("type de capture inconnu ") + quoted(words[1]) +
                          QStringLiteral(" (area, window, screen ou delayed)"));
    // The file list stays empty: decodeInstanceMessage refuses files on any action but open.
    return AppRequest{AppRequest::Action::capture, *kind, {}};
}

CommandLineResult parseOpen(const QStringList& words, const QString& currentDirectory) {
    const QDir base(currentDirectory);
    // The capture kind means nothing for an open, but encodeInstanceMessage writes it for every
    // action and the decoder wants it in range.
    AppRequest request{AppRequest::Action::open, CaptureKind::area, {}};
    // Starts after "open" itself. Without files the list stays empty, which is still a valid
    // request.
    for (qsizetype i = 1; i < words.size(); ++i) {
        // An empty name would otherwise become the current directory itself.
        if (words[i].isEmpty())
            return usageError(QStringLiteral("nom de fichier vide"));
        // A running instance may have another current directory, and decodePath refuses relative
        // paths. From /srv/img, "../a.png" becomes /srv/a.png, worked out from the text alone.
        request.files.append(QDir::cleanPath(base.absoluteFilePath(words[i])));
    }
    return request;
}

// A lone "-" and an empty argument count as words.
bool isOption(const QString& argument) {
    return argument.size() > 1 && argument.startsWith(u'-');
}

} // namespace

CommandLineResult parseCommandLine(const QStringList& arguments, const QString& currentDirectory) {
    QStringList words;
    bool optionsEnded = false;
    bool autostart = false;
    // The first help, version or unknown option ends the parse: "--help --bad" prints the help,
    // "--bad --help" is an error. Words are judged after the loop, so "foo --help" prints the help
    // too.
    for (const QString& argument : arguments) {
        if (optionsEnded || !isOption(argument)) {
            words.append(argument);
        } else if (argument == u"--") {
            // Everything after it is a word, so files whose names start with '-' can be opened.
            optionsEnded = true;
        } else if (argument == u"-h" || argument == u"--help") {
            return CommandLineExit{0, usage, {}};
        } else if (argument == u"--autostart") {
            // Only noted here, since a word that conflicts with it may still follow.
            autostart = true;
        } else if (argument == u"--version") {
            return CommandLineExit{0, QStringLiteral("pixelmarque " PIXELMARQUE_VERSION "\n"), {}};
        } else {
            return usageError(QStringLiteral("option inconnue ") + quoted(argument));
        }
    }
    if (autostart) {
        if (!words.isEmpty())
            return usageError(QStringLiteral("--autostart ne va avec aucune commande"));
        return AppRequest{AppRequest::Action::login, CaptureKind::area, {}};
    }
    // A lone "--" ends here too, as it leaves no word behind.
    if (words.isEmpty())
        return AppRequest{};
    if (words[0] == u"capture")
        return parseCapture(words);
    if (words[0] == u"open")
        return parseOpen(words, currentDirectory);
    return usageError(QStringLiteral("commande inconnue ") + quoted(words[0]));
}

// A kind missing from captureWords gives an empty list, which parseCommandLine would read as a
// launch without a command, so a new kind needs its row there.
QStringList captureArguments(CaptureKind kind) {
    for (const auto& [known, name] : captureWords)
        if (known == kind)
            return {QStringLiteral("capture"), QString::fromLatin1(name)};
    return {};
}

// A bad file does not stop the loop: of three files with the second unreadable, the first and
// third are kept in order and one error line is added.
CheckedFiles checkImageFiles(const QStringList& files) {
    CheckedFiles checked;
    for (const QString& file : files) {
        if (const std::optional<QString> reason = checkImageFile(file))
            checked.errors += QStringLiteral("pixelmarque : impossible de lire l'image ") +
                              quoted(file) + QStringLiteral(" : ") + *reason + u'\n';
        else
            checked.readable.append(file);
    }
    return checked;
}
