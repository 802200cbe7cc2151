// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureOptions.h"

#include <QRegularExpression>

namespace {

// A day is far beyond any use of the delay, yet keeps a typing slip from hanging the tool.
constexpr double longestDelay = 24 * 60 * 60;

std::variant<double, QString> parseDelay(const QString& text) {
    // Digits only: no sign, no exponent, no "inf" or "nan" that a number parser would take.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return QStringLiteral("« %1 » n'est pas un nombre de secondes valable pour -T.").arg(text);
    const double seconds = text.toDouble();
    if (seconds > longestDelay)
        return QStringLiteral("le délai de -T est limité à %1 secondes.").arg(longestDelay);
    return seconds;
}

} // namespace

std::variant<CaptureOptions, QString> parseCaptureArguments(const QStringList& arguments) {
    CaptureOptions options;
    qsizetype index = 0;
    for (; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == QLatin1String("--")) {
            ++index;
            break;
        }
        // A lone "-" is an operand for getopt, so it is taken as the path.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            break;
        if (argument.startsWith(QLatin1String("--")))
            return QStringLiteral("option inconnue « %1 ».").arg(argument);
        for (qsizetype letter = 1; letter < argument.size(); ++letter) {
            switch (argument[letter].unicode()) {
            case 'i':
                options.interactive = true;
                continue;
            case 'W':
                options.interactive = options.windowMode = true;
                continue;
            case 'x':
                options.silent = true;
                continue;
            case 'm':
                options.mainScreenOnly = true;
                continue;
            case 'T': {
                QString value = argument.mid(letter + 1);
                if (value.isEmpty()) {
                    if (++index == arguments.size())
                        return QStringLiteral("l'option -T attend un nombre de secondes.");
                    value = arguments[index];
                }
                const std::variant<double, QString> delay = parseDelay(value);
                if (const QString* problem = std::get_if<QString>(&delay))
                    return *problem;
                options.delaySeconds = std::get<double>(delay);
                letter = argument.size(); // the rest of this argument was the value
                continue;
            }
            default:
                return QStringLiteral("option inconnue « -%1 ».").arg(argument[letter]);
            }
        }
    }
    const QStringList paths = arguments.mid(index);
    if (paths.isEmpty())
        return QStringLiteral("le chemin du fichier de sortie manque.");
    if (paths.size() > 1)
        return QStringLiteral("un seul fichier de sortie est attendu, en dernier (reçu : « %1 »).")
            .arg(paths.join(QStringLiteral(" », « ")));
    if (paths.front().isEmpty())
        return QStringLiteral("le chemin du fichier de sortie est vide.");
    options.outputPath = paths.front();
    return options;
}
