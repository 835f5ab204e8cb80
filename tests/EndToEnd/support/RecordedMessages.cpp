/*
 * Reads back the boxes a ProgramTest recorded, matching a shipped text either alone or followed by
 * a blank line and more lines.
 */
#include "EndToEnd/support/RecordedMessages.h"

#include "App/support/AppTestSupport.h"

std::optional<std::string> Below(const ProgramTest& test, int textId)
{
    const QString fixed = ShippedCaption(textId);
    for (const RecordedMessage& message : test.Messages()) {
        if (message.text == fixed)
            return std::string();
        if (message.text.startsWith(fixed + QStringLiteral("\n\n")))
            return message.text.mid(fixed.size() + 2).toStdString();
    }
    return std::nullopt;
}

std::string FirstLine(int textId)
{
    return ShippedCaption(textId).section(QLatin1Char('\n'), 0, 0).toStdString();
}

std::string AllMessages(const ProgramTest& test)
{
    std::string all;
    for (const RecordedMessage& message : test.Messages())
        all += "[" + message.text.toStdString() + "] ";
    return all;
}
