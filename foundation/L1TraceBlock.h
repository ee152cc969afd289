#pragma once
// A nested block of the trace window that closes however the scope is left.

#include "foundation/L1DebugWindow.h"

#include <QString>

class TL1TraceBlock {
public:
    explicit TL1TraceBlock(QString text) : text_(std::move(text)) { L1DebugWindow().xBegin(text_); }
    ~TL1TraceBlock() { L1DebugWindow().xEnd(text_); }
    TL1TraceBlock(const TL1TraceBlock&) = delete;
    TL1TraceBlock& operator=(const TL1TraceBlock&) = delete;

private:
    QString text_;
};
