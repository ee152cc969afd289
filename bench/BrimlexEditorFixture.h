#pragma once
// The dictionary editor on the demo's "bok", started as a user would have it, over the
// bench's idle session; the session's work is rolled back when the fixture goes.

#include "foundation/ZYL_Basis.h"

#include <QByteArray>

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

// The targets the reference-paste benchmarks paste: the first kPastedReferences articles
// (table 1000), then sense blocks (1001), leaving out one article (0: none).
constexpr int kPastedReferences = 50;
QByteArray pasteTargetsSql(int exceptArticle = 0);

} // namespace bench
