// Placeholder for a library whose sources have not landed yet.
