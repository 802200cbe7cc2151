// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// GNOME Shell's windows, read through org.gnome.Shell.Eval (which the rig's extension opens):
// a window counts once its actor is mapped on the stage, which mutter does when it shows the
// window. Escape comes from a virtual keyboard of the shell's own, made once.
#include "DesktopWindows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>

namespace bench {

namespace {

const QString windowsCode = QStringLiteral(
    "global.get_window_actors().filter(a => a.is_mapped()).map(a => { const w = a.meta_window;"
    " const r = w.get_frame_rect(); return [String(w.get_id()), w.get_pid(), w.get_title() || '',"
    " r.width, r.height]; })");

// `%1` is the window's id; the code finds it, and does what follows with it as `w`.
const QString findCode = QStringLiteral(
    "(() => { const w = global.get_window_actors().map(a => a.meta_window)"
    ".find(w => String(w.get_id()) === '%1'); if (!w) return false; %2; return true; })()");

const QString escapeCode = QStringLiteral(
    "w.activate(global.get_current_time()); const Clutter = imports.gi.Clutter;"
    " if (!global.benchKeyboard) global.benchKeyboard = Clutter.get_default_backend()"
    ".get_default_seat().create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);"
    " const t = imports.gi.GLib.get_monotonic_time();"
    " global.benchKeyboard.notify_keyval(t, Clutter.KEY_Escape, Clutter.KeyState.PRESSED);"
    " global.benchKeyboard.notify_keyval(t + 1000, Clutter.KEY_Escape,"
    " Clutter.KeyState.RELEASED)");

class GnomeWindows final : public DesktopWindows {
public:
    GnomeWindows()
        : bus(QDBusConnection::sessionBus()) {
        answered = evaluate(QStringLiteral("1")).has_value();
    }

    bool ok() const override { return answered; }

    std::optional<std::vector<ShownWindow>> list() override {
        const std::optional<QByteArray> json = evaluate(windowsCode);
        if (!json)
            return std::nullopt;
        std::vector<ShownWindow> windows;
        for (const QJsonValue entry : QJsonDocument::fromJson(*json).array()) {
            const QJsonArray fields = entry.toArray();
            windows.push_back({fields.at(0).toString().toStdString(),
                               pid_t(fields.at(1).toInteger()),
                               fields.at(2).toString().toStdString(), fields.at(3).toInt(),
                               fields.at(4).toInt()});
        }
        return windows;
    }

    void pressEscape(const ShownWindow& window) override { act(window, escapeCode); }

    void close(const ShownWindow& window) override {
        act(window, QStringLiteral("w.delete(global.get_current_time())"));
    }

    // Every look runs code on the compositor's own thread: not too often.
    std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(10); }

private:
    void act(const ShownWindow& window, const QString& code) {
        // The id is the shell's number, never text of another program's.
        if (QString::fromStdString(window.id).toULongLong() > 0)
            evaluate(findCode.arg(QString::fromStdString(window.id), code));
    }

    std::optional<QByteArray> evaluate(const QString& code) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
            QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
        call << code;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 ||
            !reply.arguments().at(0).toBool())
            return std::nullopt;
        return reply.arguments().at(1).toString().toUtf8();
    }

    QDBusConnection bus;
    bool answered = false;
};

} // namespace

std::unique_ptr<DesktopWindows> gnomeWindows() {
    return std::make_unique<GnomeWindows>();
}

} // namespace bench
