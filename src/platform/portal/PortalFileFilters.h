// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/FileChooser.h"

#include <QVariant>

#include <vector>

// File filters as the FileChooser portal takes and gives them: a(sa(us)) for a list and
// (sa(us)) for one, each rule 0 with a glob pattern or 1 with a MIME type.
namespace PortalFileFilters {

// Makes the D-Bus types known to Qt; needed once before the others are used.
void registerTypes();

QVariant list(const std::vector<FileFilter>& filters);
QVariant one(const FileFilter& filter);

// The name of the filter in a portal's answer; empty when the value is no filter.
QString nameOf(const QVariant& answered);

} // namespace PortalFileFilters
