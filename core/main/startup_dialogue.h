#pragma once
// The windows of the start-up dialogue and of the administration commands that the main
// window calls: login, the administrator's password and access, the built-in account, the
// service wizards, users, settings and the about box.
#include <QString>

#include "core/ui/about_box.h"
#include "core/ui/admin_password.h"
#include "core/ui/currency.h"
#include "core/ui/login_window.h"
#include "core/ui/new_user.h"
#include "core/ui/opt_dop.h"
#include "core/ui/options_window.h"
#include "core/ui/unp_list.h"
#include "core/ui/users_window.h"
#include "core/wizards/form_update_log.h"
#include "core/wizards/form_wizard_clear_db.h"
#include "core/wizards/form_wizard_config.h"
#include "core/wizards/form_wizard_db_service.h"

using AdminAccess = TfrmNewUser::AdminAccess;
inline AdminAccess CheckAdminAccess(bool showError) { return TfrmNewUser::CheckAdminAccess(showError); }
inline bool TestAdminAccess(bool showError) { return TfrmNewUser::TestAdminAccess(showError); }
inline void EnsureMainAccount() { TfrmNewUser::EnsureMainAccount(); }
inline bool ShowUserDialog(const QString& userName) { return TfrmNewUser::ShowUserDialog(userName); }

// The program's version as the database records it: the third number of the version, a
// point and the fourth, or the fourth alone when the third is 0 ("1" for 1.0.0.1).
QString ProgramVersionText();
// The warning of an owner whose code differs between the budgets.
QString UnkWarningText();
