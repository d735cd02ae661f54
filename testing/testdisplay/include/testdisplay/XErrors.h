#pragma once

namespace Brivant::Testing
{
/**
    Makes X protocol errors non-fatal in this process. A JUCE application installs such a handler
    itself; a test process that only initialises JUCE does not, and Xlib's default handler ends the
    process on an error as harmless as a query about another client's window that was just
    destroyed (common when many test processes share one X server).
*/
void TolerateXErrors();
} // namespace Brivant::Testing
