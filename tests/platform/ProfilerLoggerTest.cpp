/*
 * Checks that the profiler logger writes nothing until the "mimblet.profiler" debug category is
 * enabled, and that it then prefixes each line with an event number. A scoped helper installs a Qt
 * message handler for its lifetime and keeps only messages from that category.
 */
#include "platform/Utils/ProfilerLogger.h"

#include <QLoggingCategory>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Capture appends here. While no ProfilerOutput is alive the pointer is null, so messages are
// ignored.
std::vector<std::string>* captured = nullptr;

void Capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (captured && context.category && std::string(context.category) == "mimblet.profiler")
        captured->push_back(message.toStdString());
}

// Collects what the profiler category prints while it lives.
class ProfilerOutput {
public:
    ProfilerOutput() : m_previous(qInstallMessageHandler(Capture)) { captured = &m_lines; }
    ~ProfilerOutput()
    {
        captured = nullptr;
        qInstallMessageHandler(m_previous);
        // Clears the rule set by the test, so the category is off again for later tests.
        QLoggingCategory::setFilterRules({});
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    QtMessageHandler m_previous;
};

} // namespace

TEST(ProfilerLogger, WritesOnlyWhenATraceReaderEnablesTheCategory)
{
    ProfilerOutput output;
    auto& logger = Veltrix::Utils::ProfilerLogger::instance();

    logger.Write("off by default");
    EXPECT_TRUE(output.Lines().empty());

    QLoggingCategory::setFilterRules("mimblet.profiler.debug=true");
    logger.Write("frame 12 decoded");
    // The first printed line is event 1, so the suppressed write took no number.
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{"event 1: frame 12 decoded"}));
}
