s/^@now [0-9][0-9]*$/@now (after the start)/
s/^@now -[0-9][0-9]*$/@now (before the start)/
