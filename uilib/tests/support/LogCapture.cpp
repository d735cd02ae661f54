// The log capture is header-only (testing/LogCapture.h).
