// var_store_reset.h - empties the process-wide variable store between tests.
#pragma once

#include "core/tracked_mem.h"
#include "template/var_store.h"

// Releases every variable's name and text and the store itself, leaving it as at
// the start of the process.
inline void clear_store()
{
    for (int i = 0; i < n_qor_vars; i++) {
        qor_free(qor_ml_vars[i].name);
        if (qor_ml_vars[i].text)
            qor_free(qor_ml_vars[i].text);
    }
    if (qor_ml_vars)
        qor_free(qor_ml_vars);
    qor_ml_vars = nullptr;
    n_qor_vars = 0;
}
