// The window of the process tests and of the start-up benchmark into a running program. Only the
// probed build (fulmora_probed) links this unit; the released program carries none of it. It opens
// when QApplication is constructed and the environment variable FULMORA_TEST_PROBE names a file;
// without it nothing is installed.
//
// It appends to that file:
//   shown <ms>            once, when the main window first paints (steady clock, CLOCK_MONOTONIC)
//   label <name>=<text>   whenever a named label of the main window shows another text
//   label <window>.<name>=<text>
//                         the same for the labels of a window named by "watch"
//   control <window>.<name>=<json>
//                         whenever another named control or label of a watched window changes:
//                         one JSON object with "visible" and "enabled" (the control's own flags,
//                         whatever its parents show), "text", and where they apply "checked",
//                         "items", "index" (-1: no selection) and "value"
//   modal <name>          whenever another modal dialog opens (its object name; empty: none)
//   active <name>         whenever another top-level window becomes active, the one a typed key
//                         goes to (its object name; empty: none)
//   message <text>        whenever a message box shows, its text
//   tree <path>=<hex>     in answer to "tree <path>": the element's bytes as the tree holds them
//                         (none for a path that names no element)
//   tree <path> refused   in answer to "tree <path>" for a password element or a container of one
//   tree <path> absent    in answer to "tree <path>" for an element the connected firmware lacks
//   cell <window>.<name> <row> <column>=<text>
//                         in answer to "cell <window>.<name> <row> <column>": the text that grid
//                         cell shows
//   cell <window>.<name> <row> <column> absent
//                         the same when the window has no such grid or the grid no such cell
//   shot <file>           in answer to "shot <file> [<window>]": the main window's (or the named
//                         window's) screen area saved as PNG; a window that is not shown is drawn
//                         as it would show
//   cut <window>=<json>   in answer to "cut <window>": a JSON array with one object for every
//                         text of the window's labels, buttons, check boxes and group titles that
//                         is not wholly seen (its control too narrow or too low for it, a parent
//                         cutting it off, or a control stacked over it): "name", "text", "need"
//                         (the text's width and height), "room" (the width and height of the
//                         control's text area that is on the screen) and, when a control lies
//                         over the text, "over" (that control's name); only controls its panels
//                         show count, whether or not the window is shown
//   cut <window> absent   the same when there is no such window
// Changes are looked for each time the event loop has nothing left to do, so every state a user
// could have seen is reported, however briefly it stood. It reads commands, one a line, from
// standard input:
//   key <key>             types the key, with modifiers where given (Escape, Return, F2, Ctrl+F5,
//                         Shift+Tab), into the modal dialog, else the active window, else the window
//                         that was active last (no window is active after a modal dialog closes on
//                         some platforms, offscreen among them), else the main window
//   watch <window>        reports the named top-level window's labels and controls from now on
//   pick <window>.<name> <item>
//                         chooses the item of that drop-down list as a user does
//   click <window>.<name> [right]
//                         presses and releases the left (or the right) mouse button on the middle
//                         of that control; of the controls on a hidden panel, a button is clicked
//                         with the left button through its own click(), the rest take nothing
//   focus <window>.<name> gives that control the keyboard focus
//   tree <path>, cell <window>.<name> <row> <column>, shot <file> [<window>], cut <window>
// A command naming no window or control does nothing. It reads and writes nothing else; the
// program does not depend on it.
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>
#include <unistd.h>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "tree/Ds_container.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// A fallback for event loops that never go idle; changes are otherwise looked for at every idle.
constexpr int kLabelPollMs = 100;
constexpr const char* kMainWindowName = "MainForm";

QWidget* topLevelWindow(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) return window;
    }
    return nullptr;
}

QWidget* mainWindow() { return topLevelWindow(QLatin1String(kMainWindowName)); }

// "<window>.<name>": the named control of that top-level window, or null.
template <typename Control>
Control* findControl(const QString& dottedName)
{
    QWidget* window = topLevelWindow(dottedName.section(QLatin1Char('.'), 0, 0));
    const QString name = dottedName.section(QLatin1Char('.'), 1);
    return window && !name.isEmpty() ? window->findChild<Control*>(name) : nullptr;
}

// What a user could see of a control, or null when the probe does not report its kind.
QJsonObject controlState(const QWidget* control)
{
    QJsonObject state;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        state[QStringLiteral("text")] = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        state[QStringLiteral("text")] = button->text();
        if (button->isCheckable()) state[QStringLiteral("checked")] = button->isChecked();
    } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
        QJsonArray items;
        for (int i = 0; i < list->count(); ++i) items.append(list->itemText(i));
        state[QStringLiteral("text")] = list->currentText();
        state[QStringLiteral("items")] = items;
        state[QStringLiteral("index")] = list->currentIndex();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        state[QStringLiteral("text")] = edit->text();
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) {
        state[QStringLiteral("text")] = spin->text();
        if (const auto* whole = qobject_cast<const QSpinBox*>(control)) state[QStringLiteral("value")] = whole->value();
    } else if (const auto* slider = qobject_cast<const QAbstractSlider*>(control)) {
        state[QStringLiteral("value")] = slider->value();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        state[QStringLiteral("text")] = group->title();
        if (group->isCheckable()) state[QStringLiteral("checked")] = group->isChecked();
    } else {
        return {};
    }
    state[QStringLiteral("visible")] = !control->isHidden();
    state[QStringLiteral("enabled")] = control->parentWidget() ? control->isEnabledTo(control->parentWidget())
                                                               : control->isEnabled();
    return state;
}

// The element at a dotted path below the root, or null.
const cElement* findElement(const cContainer& root, const QString& path)
{
    const cElement* element = &root;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        const auto* container = dynamic_cast<const cContainer*>(element);
        if (!container) return nullptr;
        const cElement* next = nullptr;
        for (const cElement* child : container->children()) {
            if (QString::fromStdString(child->name()) == part) next = child;
        }
        if (!next) return nullptr;
        element = next;
    }
    return element;
}

// The controller's password travels in the clear in the tree: neither password element, nor a
// container whose bytes would hold one, is ever answered, whatever path names it.
bool holdsPassword(const cDevKL790s& device, const cElement* element)
{
    const cElement* const secrets[] = {&device.controller.passwd, &device.controller.passwdCmp};
    for (const cElement* secret : secrets) {
        for (const cElement* node = secret; node != nullptr; node = node->parent()) {
            if (node == element) return true;
        }
    }
    return false;
}

// A text as a control draws it: the rectangle the text takes and the rectangle it is drawn in,
// both in the control's own coordinates.
struct sDrawnText {
    QString text;
    QRect need;
    QRect room;
};

// Across, the text's advance: what the control lays out. Down, the ink of its glyphs from the
// first line's top to the last line's bottom: a line's box holds room above the capitals and
// below the descenders that a control may cut without losing anything of the text.
QRect plainTextRect(const QWidget* control, const QRect& room, int flags, const QString& text)
{
    const QFontMetrics metrics(control->font());
    const QRect lines = metrics.boundingRect(room, flags, text);
    QString glyphs = text;
    glyphs.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('&'));
    const QRect ink = metrics.tightBoundingRect(glyphs);
    const int firstBaseline = lines.top() + metrics.ascent();
    const int lastBaseline = lines.top() + lines.height() - metrics.descent();
    return QRect(QPoint(lines.left(), firstBaseline + ink.top()), QPoint(lines.right(), lastBaseline + ink.bottom()));
}

std::optional<sDrawnText> labelText(const QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) return std::nullopt;
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        const Qt::Alignment align = label->alignment();
        if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight) room.setRight(room.right() - indent);
        if (align & Qt::AlignTop) room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    const bool isRich = label->textFormat() == Qt::RichText
                        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!isRich) {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        return sDrawnText{text, plainTextRect(label, room, flags, text), room};
    }
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(text);
    if (label->wordWrap()) document.setTextWidth(room.width());
    const QSize size(qCeil(document.idealWidth()), qCeil(document.size().height()));
    return sDrawnText{document.toPlainText(),
                      QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room), room};
}

std::optional<sDrawnText> buttonText(const QAbstractButton* button)
{
    const QString text = button->text();
    if (text.isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle* style = button->style();
    const auto placed = [&](QStyle::SubElement element, int flags) {
        const QRect room = style->subElementRect(element, &option, button);
        return sDrawnText{text, plainTextRect(button, room, flags | Qt::TextShowMnemonic, text), room};
    };
    if (qobject_cast<const QCheckBox*>(button)) return placed(QStyle::SE_CheckBoxContents, Qt::AlignLeft | Qt::AlignVCenter);
    if (qobject_cast<const QRadioButton*>(button))
        return placed(QStyle::SE_RadioButtonContents, Qt::AlignLeft | Qt::AlignVCenter);
    if (qobject_cast<const QPushButton*>(button)) return placed(QStyle::SE_PushButtonContents, Qt::AlignCenter);
    // A button that paints itself centres its caption on its face.
    const QRect room = button->rect();
    return sDrawnText{text, plainTextRect(button, room, Qt::AlignCenter | Qt::TextShowMnemonic, text), room};
}

std::optional<sDrawnText> groupTitle(const QGroupBox* group)
{
    if (group->title().isEmpty()) return std::nullopt;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isFlat()) option.features |= QStyleOptionFrame::Flat;
    // The style sizes the title's place to the title, so only that place can be cut; down, its ink.
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QRect ink = plainTextRect(group, title, Qt::AlignCenter | Qt::TextShowMnemonic, group->title());
    return sDrawnText{group->title(), QRect(title.left(), ink.top(), title.width(), ink.height()), group->rect()};
}

std::optional<sDrawnText> drawnText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) return labelText(label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return buttonText(button);
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) return groupTitle(group);
    return std::nullopt;
}

// A control's place in the window's coordinates as far as its parents leave it on the screen.
QRect shownPart(const QWidget* control, const QWidget* window, const QRect& local)
{
    QRect part = local.translated(control->mapTo(window, QPoint()));
    for (const QWidget* parent = control->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        part &= QRect(parent->mapTo(window, QPoint()), parent->size());
    }
    return part & window->rect();
}

QString nameOf(const QWidget* control)
{
    if (!control->objectName().isEmpty()) return control->objectName();
    return control->parentWidget()->objectName() + QLatin1Char('/') + QLatin1String(control->metaObject()->className());
}

// A shown control stacked above `control` whose place overlaps the text's (in the parent's coordinates).
const QWidget* coveringSibling(const QWidget* control, const QRect& text)
{
    const QObjectList& siblings = control->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
        if (sibling && !sibling->isWindow() && !sibling->isHidden() && sibling->geometry().intersects(text)) return sibling;
    }
    return nullptr;
}

// Every text the window's shown controls draw that is not wholly seen.
QJsonArray cutTexts(const QWidget* window)
{
    QJsonArray cut;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (control->isWindow() || !control->isVisibleTo(window)) continue;
        const std::optional<sDrawnText> drawn = drawnText(control);
        if (!drawn) continue;
        const QRect room = shownPart(control, window, drawn->room);
        // A control wholly off the screen lies on a page that is not turned to.
        if (room.isEmpty()) continue;
        const QRect need = drawn->need.translated(control->mapTo(window, QPoint()));
        const QWidget* over = coveringSibling(control, drawn->need.translated(control->pos()));
        if (room.contains(need) && !over) continue;
        QJsonObject entry{{QStringLiteral("name"), nameOf(control)},
                          {QStringLiteral("text"), drawn->text},
                          {QStringLiteral("need"), QJsonArray{need.width(), need.height()}},
                          {QStringLiteral("room"), QJsonArray{room.width(), room.height()}}};
        if (over) entry[QStringLiteral("over")] = nameOf(over);
        cut.append(entry);
    }
    return cut;
}

class cTestProbe : public QObject {
public:
    explicit cTestProbe(const QString& fileName) : QObject(qApp), out(fileName)
    {
        out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        qApp->installEventFilter(this);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { reportChanges(); });
        poll->start(kLabelPollMs);
        // The dispatcher exists only once the application object is complete.
        QTimer::singleShot(0, this, [this] {
            if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
                connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { reportChanges(); });
            }
        });
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] { readCommands(input); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isShown && event->type() == QEvent::Paint && watched->objectName() == QLatin1String(kMainWindowName)) {
            isShown = true;
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            write(QStringLiteral("shown %1").arg(now.count()));
        }
        if (event->type() == QEvent::Show) {
            if (const auto* box = qobject_cast<const QMessageBox*>(watched)) {
                write(QStringLiteral("message %1").arg(box->text()));
            }
        }
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && !window->isModal()) lastActive = window;
        }
        return false;
    }

private:
    void write(const QString& line)
    {
        QString text = line;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out.write((text + QLatin1Char('\n')).toUtf8());
    }

    void reportChanges()
    {
        const QWidget* dialog = QApplication::activeModalWidget();
        const QString modalName = dialog ? dialog->objectName() : QString();
        if (modalName != modal) {
            modal = modalName;
            write(QStringLiteral("modal %1").arg(modal));
        }
        const QWidget* window = QApplication::activeWindow();
        const QString activeName = window ? window->objectName() : QString();
        if (activeName != active) {
            active = activeName;
            write(QStringLiteral("active %1").arg(active));
        }
        reportLabels(mainWindow(), QString());
        for (const QString& name : watched) {
            QWidget* window = topLevelWindow(name);
            reportLabels(window, name + QLatin1Char('.'));
            reportControls(window, name + QLatin1Char('.'));
        }
    }

    void reportLabels(const QWidget* window, const QString& prefix)
    {
        if (!window) return;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->objectName().isEmpty()) continue;
            const QString name = prefix + label->objectName();
            QString& known = labels[name];
            if (known == label->text()) continue;
            known = label->text();
            write(QStringLiteral("label %1=%2").arg(name, known));
        }
    }

    void reportControls(const QWidget* window, const QString& prefix)
    {
        if (!window) return;
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty()) continue;
            const QJsonObject state = controlState(control);
            if (state.isEmpty()) continue;
            const QString text = QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
            const QString name = prefix + control->objectName();
            QString& known = controls[name];
            if (known == text) continue;
            known = text;
            write(QStringLiteral("control %1=%2").arg(name, text));
        }
    }

    void readCommands(QSocketNotifier* input)
    {
        char buffer[512];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input->setEnabled(false);  // the test closed its end
            return;
        }
        pending.append(buffer, count);
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            run(line);
        }
    }

    // Everything that could run a window's handler is posted or deferred, as a user's input is:
    // a handler that opens a modal dialog must not run inside this reader.
    void run(const QString& line)
    {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("key")) typeKey(argument);
        if (command == QLatin1String("tree")) reportElement(argument);
        if (command == QLatin1String("cell")) reportCell(argument);
        if (command == QLatin1String("shot")) saveShot(argument);
        if (command == QLatin1String("watch")) watched.insert(argument);
        if (command == QLatin1String("pick")) pickItem(argument);
        if (command == QLatin1String("click")) clickControl(argument);
        if (command == QLatin1String("focus")) focusControl(argument);
        if (command == QLatin1String("cut")) reportCutTexts(argument);
    }

    // Keys go to the platform window, as typed keys do: the windows' key previews watch it there.
    void typeKey(const QString& name)
    {
        const QKeySequence sequence = QKeySequence::fromString(name);
        if (sequence.isEmpty()) return;
        const QKeyCombination combination = sequence[0];
        QWidget* target = QApplication::activeModalWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target && lastActive && lastActive->isVisible()) target = lastActive;
        if (!target) target = mainWindow();
        QWindow* window = target ? target->window()->windowHandle() : nullptr;
        if (!window) return;
        const QString text = name.size() == 1 ? name : QString();
        const int key = combination.key();
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
    }

    void pickItem(const QString& argument)
    {
        QComboBox* list = findControl<QComboBox>(argument.section(QLatin1Char(' '), 0, 0));
        const QString item = argument.section(QLatin1Char(' '), 1);
        if (!list) return;
        const int index = list->findText(item);
        if (index < 0) return;
        QTimer::singleShot(0, list, [list, index] {
            list->setCurrentIndex(index);
            Q_EMIT list->activated(index);
            Q_EMIT list->textActivated(list->itemText(index));
        });
    }

    // The keyboard focus to the control "Window.Name" as Tab gives it: an edit selects its text.
    void focusControl(const QString& dottedName)
    {
        QWidget* control = findControl<QWidget>(dottedName);
        if (!control) return;
        QTimer::singleShot(0, control, [control] { control->setFocus(Qt::TabFocusReason); });
    }

    // A press and a release posted to the platform window at the control's middle, as a mouse
    // gives them: the window delivers them to whatever control is there, and a right press there
    // also asks for the control's context menu.
    void clickControl(const QString& argument)
    {
        QWidget* control = findControl<QWidget>(argument.section(QLatin1Char(' '), 0, 0));
        const bool isRight = argument.section(QLatin1Char(' '), 1) == QLatin1String("right");
        if (!control) return;
        // A control on a panel that is never shown cannot be reached by a mouse: a button there is
        // clicked as the program's own code would click it, still only when enabled.
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!control->isVisibleTo(control->window())) {
            if (button && !isRight) QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            return;
        }
        QWindow* window = control->window()->windowHandle();
        if (!window) return;
        const Qt::MouseButton pressed = isRight ? Qt::RightButton : Qt::LeftButton;
        const QPointF local = control->mapTo(control->window(), control->rect().center());
        const QPointF global = control->mapToGlobal(control->rect().center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? pressed : Qt::NoButton;
            QCoreApplication::postEvent(window,
                                        new QMouseEvent(type, local, local, global, pressed, held, Qt::NoModifier));
        }
    }

    void reportElement(const QString& path)
    {
        if (!gDevice) return;
        QByteArray bytes;
        bool isRefused = false;
        bool isAbsent = false;
        {
            const cTreeLock lock(*gDevice);
            const cElement* element = findElement(*gDevice, path);
            isRefused = holdsPassword(*gDevice, element);
            // An element outside the firmware's range has no bytes in the image: its size is 0,
            // though its value would fill its whole type.
            isAbsent = element && !element->isPresent();
            if (element && !isRefused && !isAbsent) {
                std::vector<unsigned char> raw(element->size());
                element->storeRaw(raw.data());
                bytes = QByteArray(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
            }
        }
        if (isRefused || isAbsent) {
            write(QStringLiteral("tree %1 %2").arg(path, isRefused ? QLatin1String("refused") : QLatin1String("absent")));
            return;
        }
        write(QStringLiteral("tree %1=%2").arg(path, QString::fromLatin1(bytes.toHex())));
    }

    // "cell <window>.<name> <row> <column>": the text a grid shows in that cell.
    void reportCell(const QString& argument)
    {
        const QStringList words = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 3) return;
        const QString name = words.join(QLatin1Char(' '));
        const auto* grid = findControl<QAbstractItemView>(words[0]);
        const QAbstractItemModel* model = grid ? grid->model() : nullptr;
        bool isRow = false;
        bool isColumn = false;
        const int row = words[1].toInt(&isRow);
        const int column = words[2].toInt(&isColumn);
        const QModelIndex cell = model && isRow && isColumn ? model->index(row, column) : QModelIndex();
        if (!cell.isValid()) {
            write(QStringLiteral("cell %1 absent").arg(name));
            return;
        }
        write(QStringLiteral("cell %1=%2").arg(name, cell.data(Qt::DisplayRole).toString()));
    }

    void reportCutTexts(const QString& name)
    {
        const QWidget* window = topLevelWindow(name);
        if (!window) {
            write(QStringLiteral("cut %1 absent").arg(name));
            return;
        }
        const QJsonDocument cut(cutTexts(window));
        write(QStringLiteral("cut %1=%2").arg(name, QString::fromUtf8(cut.toJson(QJsonDocument::Compact))));
    }

    // "shot <file>" grabs the main window, "shot <file> <window>" the named top-level window.
    void saveShot(const QString& argument)
    {
        QString fileName = argument;
        QWidget* window = mainWindow();
        const int blank = argument.lastIndexOf(QLatin1Char(' '));
        if (blank > 0) {
            if (QWidget* named = topLevelWindow(argument.mid(blank + 1))) {
                window = named;
                fileName = argument.left(blank);
            }
        }
        if (!window) return;
        QPixmap picture;
        // A window that is not on the screen is drawn into the picture as it would show.
        if (QScreen* screen = window->screen(); screen && window->isVisible()) picture = screen->grabWindow(window->winId());
        if (picture.isNull()) picture = window->grab();
        picture.save(fileName, "PNG");
        write(QStringLiteral("shot %1").arg(fileName));
    }

    QFile out;
    QByteArray pending;
    std::map<QString, QString> labels;
    std::map<QString, QString> controls;
    std::set<QString> watched;
    // The last window other than a modal dialog to become active.
    QPointer<QWidget> lastActive;
    QString modal;
    QString active;
    bool isShown = false;
};

void installTestProbe()
{
    const char* fileName = std::getenv("FULMORA_TEST_PROBE");
    if (!fileName || !*fileName) return;
    new cTestProbe(QString::fromLocal8Bit(fileName));
}

// Runs inside the application object's construction, so the probed build shares the released
// program's entry unchanged.
Q_COREAPP_STARTUP_FUNCTION(installTestProbe)

}  // namespace

}  // namespace fulmora
