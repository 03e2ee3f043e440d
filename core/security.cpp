#include "core/security.h"

#include "common/codec.h"

TSecurityMgr SecurityMgr;

void TSecurityMgr::LoadRights(UserRightsSource& source, const QString& userName) {
  SetRights(source.SharesOf(AnsiUpperCase(userName)).value_or(0));
}
