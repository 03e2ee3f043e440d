#pragma once
// The working folder that the print server and the viewer share, and the names of the table
// files the viewer makes beside a container.
#include <QString>

// The user's cache folder plus "/Brinly/", created with its parents, with the trailing "/".
// It is private to the user: a folder in the shared temporary folder would let one user read,
// replace or redirect another's documents.
QString GetWorkFolder();

// The viewer's base of the table files of a container file name: its first six characters,
// a short name padded with "_" in place of its dot and what follows ("abcde.dbf" gives
// "abcde_", "abcd.dbf" "abcd__", "abc.dbf" "abc___"). The files are the base followed by
// "p_.DBF" (the table), "p1.DBF" and "p2.DBF" (the halves of a split).
QString DbfBaseName(const QString& containerFileName);
