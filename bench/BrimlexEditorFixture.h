#pragma once
// The dictionary editor on the demo's "bok", started as a user would have it, over the
// bench's idle session; the session's work is rolled back when the fixture goes.

#include "foundation/ZYL_Basis.h"

#include <functional>

class TZYLLeksBrimlexViewer;
namespace platform {
class Session;
}

namespace bench {

class BrimlexEditorFixture {
public:
    // prepare runs on the session before the editor opens: the rows the case needs.
    explicit BrimlexEditorFixture(const std::function<void(platform::Session&)>& prepare = {});
    ~BrimlexEditorFixture();
    BrimlexEditorFixture(const BrimlexEditorFixture&) = delete;
    BrimlexEditorFixture& operator=(const BrimlexEditorFixture&) = delete;

    platform::Session* session = nullptr;
    zyl::Ref<IZylDBServices> services;
    TZYLLeksBrimlexViewer* editor = nullptr;
};

} // namespace bench
