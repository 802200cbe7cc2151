// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/xdg/DesktopEntry.h"

#include <QStringDecoder>

namespace DesktopEntry {

namespace {

// Reads and writes the text of desktop entries. parse checks the lines of all groups but returns
// only the keys of the main one, with their value escapes undone. An Exec value carries two
// layers: execValue quotes the program and then escapes the result, so a reader undoes the escapes
// first, as parse does, and hands the value to splitExec for the quotes. parse and splitExec
// return nothing on malformed text rather than a partial result.
const QString mainGroup = QStringLiteral("Desktop Entry");

// The minimum of 3 rules out "[]", so an accepted header has a non-empty name and parse can take
// an empty group to mean that no header came yet.
bool isGroupHeader(const QString& line) {
    if (!line.startsWith(u'[') || !line.endsWith(u']') || line.size() < 3)
        return false;
    const QStringView name = QStringView(line).mid(1, line.size() - 2);
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// A key is a name with an optional [locale] suffix. Launchers accept more than the strict
// A-Z, a-z, 0-9 and '-' (X- keys with underscores are common), so only the structure is checked.
bool isKey(QStringView key) {
    if (key.isEmpty() || key.front().isSpace())
        return false;
    for (const QChar c : key)
        if (c.category() == QChar::Other_Control)
            return false;
    const qsizetype open = key.indexOf(u'[');
    if (open < 0)
        return !key.contains(u']');
    // "Name[fr]" passes; "[fr]" has no name, "Name[fr" does not close, and "Name[a][b]" opens
    // twice.
    return open > 0 && key.back() == u']' && key.indexOf(u'[', open + 1) < 0 &&
           key.indexOf(u']') == key.size() - 1;
}

} // namespace

std::optional<QHash<QString, QString>> parse(const QByteArray& text) {
    // NUL is valid UTF-8, so the decoder would let it through.
    if (text.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode is lazy and the conversion to QString does the work, so the type must be spelled out
    // here for hasError to have something to report.
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return std::nullopt;

    QHash<QString, QString> keys;
    bool seenMainGroup = false;
    QString group;
    for (QString line : decoded.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (isGroupHeader(trimmed)) {
            group = trimmed.mid(1, trimmed.size() - 2);
            seenMainGroup = seenMainGroup || group == mainGroup;
            continue;
        }
        // The first '=' separates, and later ones belong to the value: "Exec=env A=1 app" gives
        // the value "env A=1 app".
        const qsizetype equals = line.indexOf(u'=');
        if (group.isEmpty() || equals < 0)
            return std::nullopt;
        const QStringView key = QStringView(line).left(equals).trimmed();
        if (!isKey(key))
            return std::nullopt;
        // Trimming before unescape lets a leading space written as \s survive. A repeated key
        // keeps its last value, and a localised one is stored with its suffix, as "Name[fr]".
        if (group == mainGroup)
            keys.insert(key.toString(), unescape(line.mid(equals + 1).trimmed()));
    }
    if (!seenMainGroup)
        return std::nullopt;
    return keys;
}

// A value such as "yes" is neither true nor false here, so !isTrue does not mean isFalse.
bool isTrue(const QString& value) {
    const QString v = value.trimmed();
    return v == u"true" || v == u"1";
}

bool isFalse(const QString& value) {
    const QString v = value.trimmed();
    return v == u"false" || v == u"0";
}

// The backslash is escaped too, so unescape gives back exactly what went in.
QString escape(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to combine with and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Unknown sequences stay as written, the way launchers treat them in practice.
        switch (value.at(++i).unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += value.at(i);
        }
    }
    return out;
}

QString execValue(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A single '%' would start a field code such as %f, so a literal one is doubled.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // Readers undo the value escapes before the quoting, so every backslash is doubled again: a
    // backslash of the path is written as four.
    return escape(quoted);
}

// Expects a value already unescaped. "/a b/x" in quotes followed by --open %f gives three
// arguments; the field code stays as written for the caller.
std::optional<QStringList> splitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    // Kept apart from `current` so that "" still counts as an argument, though an empty one.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        const QChar next = i + 1 < exec.size() ? exec.at(i + 1) : QChar();
        if (c == u'%' && next == u'%') {
            current += u'%';
            inArgument = true;
            ++i;
        } else if (quoted && c == u'\\' &&
                   (next == u'"' || next == u'`' || next == u'$' || next == u'\\')) {
            current += next;
            ++i;
        } else if (c == u'"') {
            // Quotes only switch the mode and do not end an argument: a"b c"d is the single
            // argument "ab cd".
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == u' ' || c == u'\t' || c == u'\n')) {
            // In a run of blanks only the first ends an argument; the others find none open.
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace DesktopEntry
