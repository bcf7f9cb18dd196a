// Scans the fetched page for anchor and frame links and does what each link asks for.
#pragma once

void ProcessPage();
int IsMailLink(const char* link);
void CheckHeap();
