# Must fail: nothing on the demo page shows this text (checks that expect-text fails the run).
expect-text 这段文字不存在
