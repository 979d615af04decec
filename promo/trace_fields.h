#pragma once

// The promo's state for the trace line of each presented frame.
int WritePromoTraceFields(char* out, int capacity);
