#include "gui/diagnostics/Gui_dtc_page.h"

#include "gui/shell/Gui_main_calls.h"
#include "runtime/Ipc_simple_signal.h"

namespace fulmora {

std::optional<sObdLinkState> obdLinkState(int code, std::intptr_t value, const tTranslate& translate)
{
    switch (code) {
    case dmStarted:
    case dmFinished:
    case odConnecting:
    case odDisconnected: return sObdLinkState{translate(QStringLiteral("disconnected")), false};
    case odProtocol: {
        const QString name = obdProtocolName(value);
        return sObdLinkState{translate(QStringLiteral("connecting... ")) + name, false};
    }
    case odConnected: return sObdLinkState{translate(QStringLiteral("connected")), true};
    default: return std::nullopt;
    }
}

std::array<QString, 4> dtcRowTexts(const cObdDaemon::sDtc& dtc, const tTranslate& translate)
{
    QString description;
    if (dtc.descriptions.size() == 1)
        description = QString::fromStdString(dtc.descriptions.front().text);
    else if (dtc.descriptions.size() > 1)
        description = translate(QStringLiteral("click here for more info"));
    return {translate(dtc.kind != 0 ? QStringLiteral("Stored") : QStringLiteral("Pending")),
            QString::fromStdString(dtc.code), QString::fromStdString(dtc.module), description};
}

QString dtcCaption(const cObdDaemon::sDtc& dtc)
{
    return QStringLiteral(" ") + QString::fromStdString(dtc.code) + QStringLiteral("\r\n ") +
           QString::fromStdString(dtc.module);
}

QString dtcDescriptions(const cObdDaemon::sDtc& dtc)
{
    QString text = QStringLiteral("\r\n");
    int number = 0;
    for (const cObdDaemon::sDtcDesc& description : dtc.descriptions) {
        text += QString::number(++number) + QStringLiteral(".\t") + QString::fromStdString(description.text) +
                QStringLiteral("\r\n");
        if (!description.remark.empty())
            text += QStringLiteral("\t(") + QString::fromStdString(description.remark) + QStringLiteral(")\r\n");
        text += QStringLiteral("\r\n");
    }
    return text;
}

namespace {

// Short names up to seven bytes get a second tab so the values line up in an editor's columns.
constexpr std::size_t kShortNameColumn = 8;

void appendFrozenFrame(std::string& report, const cObdDaemon::sDtcFrame& frame)
{
    report += "\nFrozen Frame:\nShort Name:\tValue:\tUnits:\tFull Name\n";
    for (const cObdDaemon::sDtcFrameParam& param : frame.params) {
        report += param.shortName + '\t';
        if (param.shortName.size() < kShortNameColumn) report += '\t';
        report += param.value + '\t' + param.units + '\t' + param.fullName + '\n';
    }
}

}  // namespace

std::string obdErrorReport(const std::vector<cObdDaemon::sDtc>& dtcs)
{
    std::string report;
    for (const cObdDaemon::sDtc& dtc : dtcs) {
        report += std::string("Type:\t") + (dtc.kind != 0 ? "Stored" : "Pending") + '\n';
        report += "Code:\t" + dtc.code + '\n';
        report += "Module:\t" + dtc.module + '\n';
        if (!dtc.descriptions.empty()) report += dtc.descriptions.size() > 1 ? "Descriptions:\n" : "Description:\n";
        for (const cObdDaemon::sDtcDesc& description : dtc.descriptions) report += description.text + '\n';
        if (dtc.hasFrozenFrame) appendFrozenFrame(report, dtc.frozenFrame);
        report += "\n\n";
    }
    // A text file with Windows line ends, as fitters' tools and the controller's own reports have.
    return withCrLf(report);
}

}  // namespace fulmora
