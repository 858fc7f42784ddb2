// Every tidal-database routine is built; nothing waits here.
