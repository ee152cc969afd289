/*
 * Gives out query datasets that work on a database connection's session. The connection passes its
 * session to each dataset it creates, and the dataset binds it to a platform DataSet of its own,
 * to which the SQL, opening and closing are forwarded.
 */
#include "foundation/L1DBBasis.h"

#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"

namespace {

// Without leading and trailing blanks and line breaks.
QString trimBlanksAndBreaks(const QString& text)
{
    // Tabs are not trimmed, and breaks inside the text stay: " \r\nselect 1\n" gives "select 1".
    auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

TZYLDatabaseConnection::TZYLDatabaseConnection(platform::Session* session, bool ownsSession)
    : TZYLDOADBServices(session, ownsSession)   // which asserts the session
{
    ZYL_ASSERT(TZYLDOADBServices::GetSession());
}

bool TZYLDatabaseConnection::queryInterface(const zyl::Guid& iid, void** out)
{
    // The two connection interfaces are tried first; other ids fall through to the base class.
    return zyl::answerInterfaces<IZYLDatabaseConnection, IZYLDatabaseConnection2>(this, iid, out)
        || TZYLDOADBServices::queryInterface(iid, out);
}

zyl::Ref<IL1QueryDataset> TZYLDatabaseConnection::CreateQueryDataset()
{
    ZYL_ASSERT(GetSession());
    return zyl::Ref<IL1QueryDataset>(new TL1DOAQueryDataset(GetSession()));
}

TL1BaseDOAQueryDataset::TL1BaseDOAQueryDataset(platform::Session* session)
{
    ZYL_ASSERT(session);
    dataset_ = std::make_unique<platform::DataSet>();
    dataset_->setSession(session);
}

// Defined here, where DataSet is a complete type, as destroying the owned one requires.
TL1BaseDOAQueryDataset::~TL1BaseDOAQueryDataset() = default;

bool TL1BaseDOAQueryDataset::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IL1QueryDataset>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

QString TL1BaseDOAQueryDataset::GetSQL()
{
    // Trimmed only on reading: SetSQL passes the text on unchanged, so the two can differ at the
    // ends.
    return trimBlanksAndBreaks(dataset_->sql());
}

void TL1BaseDOAQueryDataset::SetSQL(const QString& sql)
{
    dataset_->setSql(sql);
}

void TL1BaseDOAQueryDataset::SetDataset(platform::DataSet*)
{
    // The argument is ignored, so dataset_ stays the one made in the constructor.
    L1InternalError(ClassName() + QStringLiteral(".SetDataset is not meant to be called."));
}

void TL1BaseDOAQueryDataset::Open()
{
    dataset_->open();
}

void TL1BaseDOAQueryDataset::Close()
{
    dataset_->close();
}
