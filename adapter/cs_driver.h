#pragma once
// The driver of every crypto operation: one exchange with the crypto service per call.
#include <QByteArray>

#include "common/cs_params.h"

// Runs Params.Operation on Data. On success Out holds the service's answer; on a non-zero
// status Out holds the failure text (windows-1251). useRegistry > 0 switches on the key
// password cache. Returns 0, a negative local status or the service's positive code; an
// answer of the service that cannot be read as XML throws XmlReadError.
int ExecuteCSOperation(TCSParams& Params, const QByteArray& Data, QByteArray& Out, int useRegistry);

// Whether the older service generation runs, as the driver tells it.
bool CSOldServiceRunning();
// Clears the key password remembered in memory (the test signature does so after a failure).
void ForgetKeyPassword();
