/*
 * Forwards the session to the owned query and keeps no copy, so query and package cannot disagree
 * about it.
 */
#include "platform/CustomPackage.h"

#include "platform/Query.h"

namespace platform {

CustomPackage::CustomPackage(QObject* parent) : QObject(parent), query_(new Query(this)) {}

CustomPackage::~CustomPackage() = default;

void CustomPackage::setSession(Session* session) { query_->setSession(session); }

Session* CustomPackage::session() const { return query_->session(); }

} // namespace platform
